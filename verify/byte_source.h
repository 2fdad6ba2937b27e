// Where the verifier reads a signed file from: a file on disk, or bytes in memory (tests, fuzzing).
// Reads are by offset, so the end of a file can be looked at before the file is streamed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual int64_t size() const = 0;
    // Reads exactly count bytes at offset into out; false on a read error or when the range does
    // not lie inside the source.
    virtual bool readAt(int64_t offset, void* out, size_t count) = 0;
    // Reads [offset, offset + count) into text; false as readAt.
    bool readRange(int64_t offset, int64_t count, std::string& text);
};

class MemoryByteSource : public ByteSource {
  public:
    explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
    int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }
    bool readAt(int64_t offset, void* out, size_t count) override;

  private:
    std::string_view bytes_;
};

// Results of FileByteSource::open.
enum class FileOpenResult { Opened, Missing, IsFolder, CannotOpen, CannotSeek, CannotRead };

class FileByteSource : public ByteSource {
  public:
    FileByteSource() = default;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;
    ~FileByteSource() override;
    FileOpenResult open(const std::string& path);
    // Standard input: read in place when it is a file, else first copied to a scratch file in
    // the temporary folder (a pipe cannot be read from its end), which goes when the source does.
    FileOpenResult openStandardInput();
    int64_t size() const override { return size_; }
    bool readAt(int64_t offset, void* out, size_t count) override;

  private:
    FileOpenResult adopt(FILE* file);

    FILE* file_ = nullptr;
    bool ownsFile_ = true;
    std::string scratch_;  // the copy of standard input, "" when none
    int64_t size_ = 0;
    int64_t position_ = -1;  // where the stream stands; sequential reads need no seek
};
