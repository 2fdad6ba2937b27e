/*
 * Applies Windows path rules to strings; only fullPath and canonicalPath ask the system.
 */
#include "platform/paths.h"

#include <windows.h>

namespace platform {

char pathSeparator() { return '\\'; }

// "C:\x", "C:/x" and "\\server" are full. "C:x" and "\x" are not, since they depend on the current
// folder or drive.
bool isFullPath(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
    return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
           (path[1] == '\\' || path[1] == '/');
}

bool isFolderBoundary(char c) { return c == '\\' || c == ':'; }

// Only A to Z are folded, so accented letters must match exactly.
bool samePath(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

bool namesFoldCase() { return true; }

std::string fullPath(const std::string& path, size_t maxLength) {
    char buffer[MAX_PATH + 1];
    char* filePart = nullptr;
    DWORD n = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, &filePart);
    // A result that does not fit the buffer or maxLength is dropped, never cut short.
    if (n == 0 || n >= sizeof buffer || n > maxLength) return "";
    return std::string(buffer, n);
}

// The path must exist. "C:\x\" becomes "C:\x", but "C:\" keeps its backslash because the loop
// stops at three characters.
std::string canonicalPath(const std::string& path) {
    std::string full = fullPath(path, MAX_PATH);
    if (full.empty() || GetFileAttributesA(full.c_str()) == INVALID_FILE_ATTRIBUTES) return "";
    while (full.size() > 3 && (full.back() == '\\' || full.back() == '/')) full.pop_back();
    return full;
}

}  // namespace platform
