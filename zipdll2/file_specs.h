// Turning file specifications into the members of an archive.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ZipMember {
    std::string diskPath;    // as the file system is asked for it
    std::string storedName;  // relative, "/" separators, a folder's ending in "/"
    bool isFolder = false;
    uint64_t size = 0;
    uint64_t lastWrite = 0;   // file-time units
    uint32_t attributes = 0;  // MS-DOS attribute bits
};

// Expands the specifications in order: "*" and "?" as the platform's directory search matches
// them; a folder named without wild cards adds its entry and the files in it; with recurse, a
// folder adds everything below it and every sub-folder is searched for the name pattern too.
// Stored names lose a drive and leading separators; "." parts go and ".." takes back the part
// before it. A name stored twice is kept once. A specification that matches nothing is reported
// through warn.
// Links met in the search (symbolic links, and reparse points on Windows) are not followed into
// folders; a linked file is a member only when it leads inside the folder searched, else it is
// reported through warn and left out. The file at ownArchive (the archive being written) is never
// a member.
std::vector<ZipMember> expandFileSpecs(const std::vector<std::string>& specs, bool recurse,
                                       const std::function<void(const std::string&)>& warn,
                                       const std::string& ownArchive = "");

// The stored form of a path: separators become "/"; a drive, leading separators and "." parts
// go; ".." removes the part before it and never climbs above the top.
std::string storedNameOf(const std::string& path);

// True when the text holds "*" or "?".
bool hasWildCards(const std::string& text);
