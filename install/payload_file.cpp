/*
 * Wraps one C stream that the object owns and closes. Seeks and reads share its single position,
 * and with no file open they report failure or zero bytes instead of touching a null stream.
 */
#include "install/payload_file.h"

#include "platform/files.h"

namespace install {

PayloadFile::~PayloadFile() { close(); }

bool PayloadFile::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "rb");
    return file_ != nullptr;
}

void PayloadFile::readDirectly() {
    if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
}

// Leaves the position at the end of the file, so seek before the next plain read.
bool PayloadFile::size(uint64_t& bytes) {
    if (file_ == nullptr || !platform::seekStream(file_, 0, SEEK_END)) return false;
    int64_t end = platform::tellStream(file_);
    if (end < 0) return false;
    bytes = static_cast<uint64_t>(end);
    return true;
}

bool PayloadFile::seek(uint64_t position) {
    // A position above INT64_MAX would turn negative in the cast, so it is refused first.
    return file_ != nullptr && position <= static_cast<uint64_t>(INT64_MAX) &&
           platform::seekStream(file_, static_cast<int64_t>(position), SEEK_SET);
}

size_t PayloadFile::read(void* buffer, size_t n) {
    if (file_ == nullptr) return 0;
    return std::fread(buffer, 1, n, file_);
}

bool PayloadFile::readAt(uint64_t position, void* buffer, size_t n) {
    return seek(position) && read(buffer, n) == n;
}

bool PayloadFile::failed() const { return file_ != nullptr && std::ferror(file_) != 0; }

void PayloadFile::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

}  // namespace install
