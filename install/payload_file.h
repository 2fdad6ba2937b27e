// The payload file as the reader sees it: read-only, one position, 64-bit offsets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace install {

class PayloadFile {
  public:
    PayloadFile() = default;
    ~PayloadFile();
    PayloadFile(const PayloadFile&) = delete;
    PayloadFile& operator=(const PayloadFile&) = delete;

    // Opens for reading; others may read the file too.
    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    // Reads go to the file directly, past the stream's buffer: for a reader that reads in large
    // blocks of its own. Right after open only.
    void readDirectly();
    bool size(uint64_t& bytes);
    bool seek(uint64_t position);
    // Reads up to n bytes at the position; fewer only at the end of the file or on an error.
    size_t read(void* buffer, size_t n);
    // Reads exactly n bytes at position; false when they are not all there.
    bool readAt(uint64_t position, void* buffer, size_t n);
    // True when a read failed for a reason other than the end of the file.
    bool failed() const;
    void close();

  private:
    FILE* file_ = nullptr;
};

}  // namespace install
