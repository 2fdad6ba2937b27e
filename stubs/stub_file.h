// The stub's own file, read through Win32 alone: the C and C++ runtimes' streams would cost more
// room than the stub has.
#pragma once

#include <windows.h>

#include <stdint.h>

class StubFile {
  public:
    StubFile() = default;
    ~StubFile() { close(); }
    StubFile(const StubFile&) = delete;
    StubFile& operator=(const StubFile&) = delete;

    bool open(const char* path);
    void close();
    uint32_t size() const { return size_; }
    // Reads exactly n bytes at position; false when they are not all there.
    bool readAt(uint32_t position, void* buffer, uint32_t n);
    // Reads up to n bytes from the current position; returns the count, or -1 on an error.
    int32_t read(void* buffer, uint32_t n);
    bool seek(uint32_t position);

  private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    uint32_t size_ = 0;
};
