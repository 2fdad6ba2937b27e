// The in-memory file system behind the stand-in windows.h, and what a fuzz target asks of it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fake_win32 {

struct FileSystem {
    std::map<std::string, std::vector<uint8_t>> files;  // by the path as Windows compares it
    std::set<std::string> folders;
};

// Empties the file system and makes the folders along root and the file at path.
void reset(const std::string& root, const std::string& path, const std::vector<uint8_t>& bytes);
// Adds a file, and the folders along its path.
void addFile(const std::string& path, const std::vector<uint8_t>& bytes);
FileSystem snapshot();
bool sameAs(const FileSystem& other);
// Every path made, written, moved or removed must lie below this folder; anything else aborts.
void confine(const std::string& folder);
void setCommandLine(const std::string& line);
// The form Windows compares: upper case, "\" only, "." parts gone, ".." resolved, trailing dots
// and blanks dropped from each part.
std::string canonical(const std::string& path);

}  // namespace fake_win32
