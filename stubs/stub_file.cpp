/*
 * Gives bounded reads from one file through a Win32 handle. open must succeed first; it records
 * the size against which readAt checks each request before it seeks and reads. read and seek share
 * the handle's file position, so a readAt between two plain reads moves where the second one
 * starts.
 */
#include "stubs/stub_file.h"

bool StubFile::open(const char* path) {
    close();
    handle_ = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    // INVALID_FILE_SIZE can also be the low half of a real size, so the last error has to decide.
    DWORD low = GetFileSize(handle_, &high);
    // The options block and the archive's offsets are 32-bit; a larger file is no stub's.
    if ((low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0) {
        close();
        return false;
    }
    size_ = low;
    return true;
}

void StubFile::close() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    size_ = 0;
}

bool StubFile::seek(uint32_t position) {
    return SetFilePointer(handle_, static_cast<LONG>(position), nullptr, FILE_BEGIN) !=
               INVALID_SET_FILE_POINTER ||
           GetLastError() == NO_ERROR;
}

int32_t StubFile::read(void* buffer, uint32_t n) {
    DWORD got = 0;
    if (!ReadFile(handle_, buffer, n, &got, nullptr)) return -1;
    return static_cast<int32_t>(got);
}

bool StubFile::readAt(uint32_t position, void* buffer, uint32_t n) {
    // Subtracting after the first test avoids a sum that could wrap. With a size of 100, 20 bytes
    // at 90 are refused because only 10 remain.
    if (position > size_ || n > size_ - position || !seek(position)) return false;
    return read(buffer, n) == static_cast<int32_t>(n);
}
