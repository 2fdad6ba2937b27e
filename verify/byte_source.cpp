/*
 * Serves reads by offset from memory or a stream, and refuses a range that is not wholly inside
 * the source. Both ways of opening a file end in adopt, which measures the stream and notes where
 * it stands; readAt then seeks only when the wanted offset differs. Stream and position are shared
 * state, so reads on one object must not overlap between threads.
 */
#include "verify/byte_source.h"

#include <cstring>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/system_info.h"

bool ByteSource::readRange(int64_t offset, int64_t count, std::string& text) {
    if (count < 0) return false;
    // The size changes before the range is checked, so after a failure text has count bytes but no
    // usable content.
    text.resize(static_cast<size_t>(count));
    return count == 0 || readAt(offset, text.data(), text.size());
}

bool MemoryByteSource::readAt(int64_t offset, void* out, size_t count) {
    // The offset is checked first so that the subtraction cannot wrap. With 10 bytes, offset 8 and
    // count 3 fail because 3 > 2, while offset 10 with count 0 passes.
    if (offset < 0 || static_cast<uint64_t>(offset) > bytes_.size() ||
        count > bytes_.size() - static_cast<size_t>(offset)) {
        return false;
    }
    if (count > 0) std::memcpy(out, bytes_.data() + offset, count);
    return true;
}

FileByteSource::~FileByteSource() {
    if (file_ != nullptr && ownsFile_) std::fclose(file_);
    // The stream is closed before this, since Windows does not delete a file that is still open
    // here.
    if (!scratch_.empty()) platform::deleteFile(scratch_);
}

// Takes an open stream as the source, the stream unbuffered.
FileOpenResult FileByteSource::adopt(FILE* file) {
    // Stored before anything can fail, so the destructor also closes an owned stream that cannot
    // be sought.
    file_ = file;
    // Reads come in large pieces of their own; a stream buffer would only copy them once more.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    if (!platform::seekStream(file_, 0, SEEK_END) || (size_ = platform::tellStream(file_)) < 0) {
        return FileOpenResult::CannotSeek;
    }
    position_ = size_;
    return FileOpenResult::Opened;
}

FileOpenResult FileByteSource::openStandardInput() {
    platform::makeStandardInputBinary();
    if (platform::standardInputIsFile()) {
        ownsFile_ = false;
        return adopt(stdin);
    }
    FILE* copy = platform::createScratchFile(platform::tempFolder(), "qvnverify-", scratch_);
    if (copy == nullptr) return FileOpenResult::CannotOpen;
    std::vector<char> piece(1 << 16);
    bool good = true;
    for (size_t n; good && (n = std::fread(piece.data(), 1, piece.size(), stdin)) > 0;)
        good = std::fwrite(piece.data(), 1, n, copy) == n;
    good = good && !std::ferror(stdin);
    // fclose stands first in the expression, so the copy is closed even after an error, and a
    // failure to write its last buffered bytes counts too.
    good = std::fclose(copy) == 0 && good;
    if (!good) return FileOpenResult::CannotRead;
    FILE* file = std::fopen(scratch_.c_str(), "rb");
    if (file == nullptr) return FileOpenResult::CannotOpen;
    return adopt(file);
}

FileOpenResult FileByteSource::open(const std::string& path) {
    uint32_t attributes = 0;
    if (!platform::getFileAttributes(path, attributes)) {
        return platform::fileExists(path) ? FileOpenResult::CannotOpen : FileOpenResult::Missing;
    }
    if ((attributes & platform::kAttributeDirectory) != 0) return FileOpenResult::IsFolder;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return FileOpenResult::CannotOpen;
    return adopt(file);
}

bool FileByteSource::readAt(int64_t offset, void* out, size_t count) {
    if (file_ == nullptr || offset < 0 || offset > size_ ||
        static_cast<uint64_t>(size_ - offset) < count) {
        return false;
    }
    if (offset != position_) {
        // Until the seek succeeds the position is unknown; -1 equals no accepted offset, so a
        // later read seeks again.
        position_ = -1;
        if (!platform::seekStream(file_, offset, SEEK_SET)) return false;
        position_ = offset;
    }
    size_t n = count == 0 ? 0 : std::fread(out, 1, count, file_);
    position_ += static_cast<int64_t>(n);
    return n == count;
}
