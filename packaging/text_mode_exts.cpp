/*
 * Keeps the extensions in one string and finds them by searching for a whole entry. The dot and
 * the semicolon belong to the search, so "tx" does not match ".txt;".
 */
#include "packaging/text_mode_exts.h"

#include <algorithm>
#include <cctype>

namespace {

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

std::string entryOf(const std::string& ext) { return "." + ext + ";"; }

// Upper-casing keeps every character in its place, so the position found also holds in the list as
// stored.
size_t findEntry(const std::string& list, const std::string& ext) {
    return upper(list).find(upper(entryOf(ext)));
}

}  // namespace

bool isTextModeExtension(const std::string& list, const std::string& ext) {
    return findEntry(list, ext) != std::string::npos;
}

void addTextModeExtension(std::string& list, const std::string& ext) {
    if (isTextModeExtension(list, ext)) return;
    list += entryOf(ext);
    // Additions go to the end, so erasing through the first semicolon drops one whole entry, the
    // oldest.
    if (list.size() >= kTextModeExtsLimit) list.erase(0, list.find(';') + 1);
}

void removeTextModeExtension(std::string& list, const std::string& ext) {
    size_t at = findEntry(list, ext);
    if (at != std::string::npos) list.erase(at, entryOf(ext).size());
}
