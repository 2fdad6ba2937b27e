// Path rules of the platform the program runs on.
#pragma once

#include <string>

namespace platform {

// The folder separator: a backslash on Windows, a slash elsewhere.
char pathSeparator();

// True when the path names the same file whatever the current folder is.
bool isFullPath(const std::string& path);

// The absolute form of path, or "" when it cannot be formed or would exceed maxLength characters.
std::string fullPath(const std::string& path, size_t maxLength = 260);

// The path with every link resolved and no "." or ".." parts (on Windows: the full path, since
// reparse points are never followed there); "" when it does not exist.
std::string canonicalPath(const std::string& path);

// True for a character that ends a folder part of a path (a separator, or a drive colon on
// Windows).
bool isFolderBoundary(char c);

// True when two paths are spelled alike as the file system compares names: without regard to
// (ASCII) case on Windows, exactly elsewhere.
bool samePath(const std::string& a, const std::string& b);

// True where the file system takes names that differ only in the case of ASCII letters, or in
// dots and blanks ending a part, for one name (Windows).
bool namesFoldCase();

}  // namespace platform
