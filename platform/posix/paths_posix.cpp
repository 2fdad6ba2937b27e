/*
 * Supplies the POSIX path rules: one separator, no drives, names compared exactly. fullPath only
 * joins text, while canonicalPath asks the file system.
 */
#include "platform/paths.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace platform {

char pathSeparator() { return '/'; }

bool isFullPath(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool isFolderBoundary(char c) { return c == '/'; }

bool samePath(const std::string& a, const std::string& b) { return a == b; }

bool namesFoldCase() { return false; }

// The path need not exist, and dot parts stay: in /home/u, "a/../b" gives "/home/u/a/../b".
std::string fullPath(const std::string& path, size_t maxLength) {
    std::string result;
    if (isFullPath(path)) {
        result = path;
    } else {
        char buffer[PATH_MAX];
        if (getcwd(buffer, sizeof buffer) == nullptr) return "";
        result = buffer;
        // In the root folder getcwd gives "/", which must not get a second slash.
        if (result.empty() || result.back() != '/') result += '/';
        result += path;
    }
    return result.size() > maxLength ? std::string() : result;
}

std::string canonicalPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return "";
    std::string result = resolved;
    std::free(resolved);
    return result;
}

}  // namespace platform
