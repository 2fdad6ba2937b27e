// File system operations the programs need, no more.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// File times in Windows units: 100-ns intervals since 1601-01-01 00:00 UTC.
struct FileTimes {
    uint64_t creation = 0;
    uint64_t lastAccess = 0;
    uint64_t lastWrite = 0;
};

// Windows file attribute bits that the programs read and carry over.
inline constexpr uint32_t kAttributeReadOnly = 0x01;
inline constexpr uint32_t kAttributeHidden = 0x02;
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeArchive = 0x20;
inline constexpr uint32_t kAttributeNormal = 0x80;

// Converts between seconds since 1970 and file-time units.
uint64_t fileTimeFromUnix(int64_t seconds);
int64_t unixFromFileTime(uint64_t fileTime);

bool fileExists(const std::string& path);
bool getFileAttributes(const std::string& path, uint32_t& attributes);
bool setFileAttributes(const std::string& path, uint32_t attributes);
bool getFileTimes(const std::string& path, FileTimes& times);
// Sets all three times; a platform that keeps no creation time ignores it.
bool setFileTimes(const std::string& path, const FileTimes& times);
bool getFileSize(const std::string& path, uint64_t& size);
// The same for a file open as a stream, with nothing left to write through it (unbuffered or
// flushed): no second open of the file.
bool setFileTimes(FILE* stream, const FileTimes& times);
// Only the last-write time, on a stream still open for writing (later writes through it would
// change it again).
bool setLastWriteTime(FILE* file, uint64_t lastWrite);

// Copies a file's bytes; replace chooses whether an existing target is overwritten.
bool copyFile(const std::string& from, const std::string& to, bool replace);
bool deleteFile(const std::string& path);
// Renames, replacing an existing target.
bool moveFileReplacing(const std::string& from, const std::string& to);

// While a run writes the file that will replace output, a thread of its own tells the system that
// the old output's cached contents will not be read again, so that removing it at the end does not
// wait for them to be dropped. A hint only: the old output stays as it is. Nothing is done when
// output is absent, not a regular file or the input itself, nor on Windows, which has no such
// hint. finish, called before the output is replaced, and the destructor wait for the thread.
class OutputCacheDrop {
  public:
    OutputCacheDrop(const std::string& output, const std::string& input);
    ~OutputCacheDrop() { finish(); }
    void finish() {
        if (worker_.joinable()) worker_.join();
    }
    OutputCacheDrop(const OutputCacheDrop&) = delete;
    OutputCacheDrop& operator=(const OutputCacheDrop&) = delete;

  private:
    std::thread worker_;
};

struct FoundFile {
    std::string name;       // name only, without the folder
    bool isFolder = false;  // of what a link leads to
    bool isLink = false;    // the entry itself is a symbolic link or a reparse point
    uint64_t size = 0;
    uint64_t creationTime = 0;  // file-time units
};

// Entries of folder whose names match the pattern (wildcards * and ?, compared without regard to
// case on Windows), in the order the directory search returns them. "." and ".." are left out.
std::vector<FoundFile> findFiles(const std::string& folder, const std::string& pattern);

// True when a directory search finds a folder entry of exactly this path (no trailing separator).
bool folderExists(const std::string& path);
bool createFolder(const std::string& path);
bool removeFolder(const std::string& path);

// Creates a new empty file named prefix + unique part in folder and returns its path, or "".
std::string makeTempFile(const std::string& folder, const std::string& prefix);

// Creates a new file under a unique name (prefix + unique part) in folder, exclusively: never an
// existing file, never through a link planted under the name. Returns the stream open for binary
// writing with its path in path, or nullptr.
FILE* createScratchFile(const std::string& folder, const std::string& prefix, std::string& path);

// True when anything (a file, a folder, a link, a device) is there under the name itself, a link at
// the name not followed.
bool nameTaken(const std::string& path);

// True when the name itself is a symbolic link (natively) or a reparse point (Windows: symbolic
// links and junctions), whatever it points at.
bool isLink(const std::string& path);

// The absolute path of the file or folder that path leads to, every link on the way followed, or
// "" when it does not exist or cannot be resolved. Two paths that lead to the same place give the
// same text.
std::string resolvedPath(const std::string& path);

// Creates or truncates a file for binary writing without following a link at the name (a link is
// refused, never written through); on Windows nobody else may open the file while it is open.
// Returns nullptr on failure.
FILE* createFileWithoutLinks(const std::string& path);

// Opens a file as std::fopen does in binary mode "rb", "r+b" or "ab" (the file made when
// missing), others sharing it for reading and writing. On Windows the file is opened outside the C
// runtime's lock, which fopen holds for the whole open: threads that sign files side by side then
// never wait for each other's open. nullptr on failure.
FILE* openBinaryStream(const std::string& path, const char* mode);

// Gives to the permission bits of from (as cp -p does); where files carry no such bits, true.
bool copyPermissions(const std::string& from, const std::string& to);

// 64-bit positions in an open stream, whatever the C library's long is.
bool seekStream(FILE* file, int64_t offset, int whence);
int64_t tellStream(FILE* file);  // -1 on failure

std::string currentDirectory();  // ends with a separator
bool setCurrentDirectory(const std::string& path);

}  // namespace platform
