/*
 * Holds the file places and registry keys an uninstall run may touch, and answers for one entry at
 * a time whether it lies within them. The allow methods only collect, bringing folders, names and
 * keys into one form for the later comparison. A path must first pass on its own shape and then
 * match a place, where links on disk are looked up as well; a key is judged by its text alone.
 * With nothing collected both checks answer false, so the allow calls must come first.
 */
#include "install/script_scope.h"

#include <algorithm>

#include "platform/path_utils.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace install {

namespace {

// Windows also takes "/" between folders.
std::string withPlatformSeparators(std::string path) {
    if (platform::pathSeparator() == '\\') std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Drops one separator at most, so of two at the end one remains and hasMovingParts sees an empty
// part.
std::string withoutTrailingSeparator(std::string path) {
    if (!path.empty() && path.back() == platform::pathSeparator()) path.pop_back();
    return path;
}

// Parts of the path that would move it elsewhere once the system reads it: ".", "..", and what
// Windows reads as those (trailing dots and blanks dropped), and empty parts in the middle.
bool hasMovingParts(const std::string& path) {
    const char separator = platform::pathSeparator();
    std::string body = withoutTrailingSeparator(path);
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = std::min(body.find(separator, start), body.size());
        std::string part = body.substr(start, end - start);
        bool leadingRoot = start == 0 && part.empty();  // "/x" natively
        if (!leadingRoot) {
            if (part.empty()) return true;
            if (part.find_first_not_of(". ") == std::string::npos) return true;
        }
        start = end + 1;
    }
    return false;
}

// Strictly longer, so a folder is never inside itself; as the stored folders end with a separator,
// "C:\App\" does not take in "C:\Apple\x".
bool startsWithPath(const std::string& path, const std::string& prefix) {
    return path.size() > prefix.size() && platform::samePath(path.substr(0, prefix.size()), prefix);
}

// A link at any folder between folder and the entry would send the removal elsewhere. The entry
// itself may be one: removing a link removes the link alone.
bool linkOnTheWay(const std::string& folder, const std::string& relative) {
    const char separator = platform::pathSeparator();
    for (size_t at = relative.find(separator); at != std::string::npos;
         at = relative.find(separator, at + 1)) {
        // For "a\b\" the separator at 3 is the last character (3 + 1 == 4), so only "a" is tested
        // and not the entry "a\b".
        if (at + 1 == relative.size()) break;
        if (platform::isLink(folder + relative.substr(0, at))) return true;
    }
    return false;
}

std::string keyWithoutTrailingSeparator(std::string path) {
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

// The sizes are compared first, as std::equal would otherwise read past a shorter b. Only A to Z
// are folded, so names that differ in the case of another letter do not match.
bool sameKeyText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

}  // namespace

void ScriptScope::allowTree(const std::string& folder) {
    places_.push_back({withTrailingSeparator(withPlatformSeparators(folder)), {}});
}

void ScriptScope::allowNames(const std::string& folder, const std::vector<std::string>& names) {
    Place place{withTrailingSeparator(withPlatformSeparators(folder)), {}};
    for (const std::string& name : names) {
        place.names.push_back(withoutTrailingSeparator(withPlatformSeparators(name)));
    }
    places_.push_back(place);
}

void ScriptScope::allowKey(platform::RootKey root, const std::string& keyPath, bool withSubkeys) {
    keys_.push_back({root, keyWithoutTrailingSeparator(keyPath), withSubkeys});
}

bool ScriptScope::allowsPath(const std::string& entry) const {
    std::string path = withPlatformSeparators(entry);
    if (!platform::isFullPath(path) || hasMovingParts(path)) return false;
    for (const Place& place : places_) {
        // A folder that is a lone separator would take in every path from the root, so such a
        // place allows nothing.
        if (place.folder.size() <= 1 || hasMovingParts(place.folder)) continue;
        if (!startsWithPath(path, place.folder)) continue;
        std::string relative = path.substr(place.folder.size());
        if (!place.names.empty()) {
            std::string bare = withoutTrailingSeparator(relative);
            bool named =
                std::any_of(place.names.begin(), place.names.end(),
                            [&](const std::string& n) { return platform::samePath(n, bare); });
            if (!named) continue;
        }
        // Goes on to the next place instead of refusing: another allowed place may begin beyond
        // the link and still cover the path.
        if (linkOnTheWay(place.folder, relative)) continue;
        return true;
    }
    return false;
}

bool ScriptScope::allowsKey(platform::RootKey root, const std::string& keyPath) const {
    std::string path = keyWithoutTrailingSeparator(keyPath);
    if (path.empty() || path.front() == '\\' || path.find("\\\\") != std::string::npos) {
        return false;
    }
    for (const KeyPlace& key : keys_) {
        if (key.root != root || key.path.empty()) continue;
        if (sameKeyText(path, key.path)) return true;
        // With the key "A\B" (3 characters), "A\B\C" passes, as 5 > 4 and character 3 is a
        // backslash; "A\BC" has a C there and fails.
        if (key.withSubkeys && path.size() > key.path.size() + 1 && path[key.path.size()] == '\\' &&
            sameKeyText(path.substr(0, key.path.size()), key.path)) {
            return true;
        }
    }
    return false;
}

}  // namespace install
