#include "install/zip_layout.h"

namespace zip_layout {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalUpper(const char* part, size_t n, const char* word) {
    size_t i = 0;
    for (; i < n && word[i]; ++i) {
        if (upper(part[i]) != word[i]) return false;
    }
    return i == n && word[i] == 0;
}

// The base of a part (before its first dot, trailing blanks dropped) decides: "aux.txt" and
// "nul .tar.gz" are devices too.
bool isDevice(const char* part, size_t length) {
    size_t n = 0;
    while (n < length && part[n] != '.') ++n;
    while (n > 0 && part[n - 1] == ' ') --n;
    static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* word : kNames) {
        if (equalUpper(part, n, word)) return true;
    }
    return n == 4 && (equalUpper(part, 3, "COM") || equalUpper(part, 3, "LPT")) && part[3] >= '1' &&
           part[3] <= '9';
}

}  // namespace

NameCheck checkMemberName(const char* name, char separator) {
    if (name[0] == separator || name[0] == '/' || name[0] == '\\') return NameCheck::LeavesFolder;
    for (const char* p = name; *p; ++p) {
        if (*p == ':') return NameCheck::LeavesFolder;
    }
    for (const char* part = name; *part;) {
        const char* end = part;
        bool onlyDotsAndBlanks = true;
        int dots = 0;
        for (; *end && *end != separator; ++end) {
            if (*end == '.')
                ++dots;
            else if (*end != ' ')
                onlyDotsAndBlanks = false;
        }
        size_t length = static_cast<size_t>(end - part);
        // "./x" is x, but a name ending in "." is the folder it stands in.
        if (length > 0 && onlyDotsAndBlanks && (dots >= 2 || *end == 0))
            return NameCheck::LeavesFolder;
        if (length > 0 && isDevice(part, length)) return NameCheck::Device;
        part = *end ? end + 1 : end;
    }
    return NameCheck::Ok;
}

}  // namespace zip_layout
