/*
 * Turns the tail of a payload into a walk over its members. findEndRecord locates the record a
 * DirectoryWalk is built from; each call of next then reads one central entry, follows it to its
 * local header and fills the caller's entry. The two kinds of header have a BlockReader each, so
 * going back and forth between them does not discard either block. The first failure ends the walk
 * for good.
 */
#include "install/payload_directory.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "crypto/byte_order.h"
#include "install/zip_layout.h"

namespace install {

namespace {

using namespace zip_layout;

bool hasSignature(const uint8_t* p, uint32_t signature) { return get32(p) == signature; }

}  // namespace

bool BlockReader::readAt(uint64_t position, void* out, size_t n) {
    // The order of the tests matters, as the subtractions are unsigned and must not wrap. With 100
    // bytes held from position 1000, a read of 20 at 1080 is served from the block, one of 21 is
    // not.
    if (position < start_ || position - start_ > filled_ || filled_ - (position - start_) < n) {
        if (n > kBlock) return payload_.readAt(position, out, n);
        block_.resize(kBlock);
        filled_ = 0;
        if (!payload_.seek(position)) return false;
        start_ = position;
        filled_ = payload_.read(block_.data(), kBlock);
        // A block cut short by the end of the file is normal; it fails the call only when it holds
        // fewer than n bytes.
        if (filled_ < n) return false;
    }
    std::memcpy(out, block_.data() + (position - start_), n);
    return true;
}

namespace {

// Reads a name of length bytes at position, keeping at most kMaxMemberName of them.
bool readName(BlockReader& reader, uint64_t position, uint16_t length, std::string& name) {
    name.resize(std::min<size_t>(length, kMaxMemberName));
    return reader.readAt(position, name.data(), name.size());
}

}  // namespace

bool findEndRecord(PayloadFile& payload, uint64_t size, EndRecord& end) {
    size_t tail = static_cast<size_t>(std::min<uint64_t>(kEndSearch, size));
    if (tail < kEndSize) return false;
    std::vector<uint8_t> buffer(tail);
    if (!payload.readAt(size - tail, buffer.data(), tail)) return false;
    // Goes backwards, so the signature nearest the end of the file wins; offset 0 is still tested
    // before the unsigned index could wrap.
    for (size_t i = tail - kEndSize + 1; i-- > 0;) {
        const uint8_t* p = buffer.data() + i;
        if (!hasSignature(p, kEndSignature)) continue;
        end.position = size - tail + i;
        end.entries = getLittleEndian16(p + kEndEntries);
        end.directorySize = getLittleEndian(p + kEndDirectorySize);
        end.directoryOffset = getLittleEndian(p + kEndDirectoryOffset);
        return true;
    }
    return false;
}

// With the end record at 1500, a directory of 300 bytes and a recorded offset of 1000, directory_
// is 1200 and displacement_ 200. Bad values can make either negative, hence the signed types and
// the tests in next before each cast.
DirectoryWalk::DirectoryWalk(PayloadFile& payload, const EndRecord& end)
    : central_(payload),
      local_(payload),
      left_(end.entries),
      directory_(static_cast<int64_t>(end.position) - end.directorySize),
      displacement_(directory_ - static_cast<int64_t>(end.directoryOffset)) {}

bool DirectoryWalk::next(DirectoryEntry& entry) {
    if (left_ == 0 || failed_) return false;
    --left_;
    failed_ = true;  // until the entry is read whole
    uint8_t central[kCentralSize];
    if (directory_ < 0 ||
        !central_.readAt(static_cast<uint64_t>(directory_), central, sizeof central) ||
        !hasSignature(central, kCentralSignature) ||
        !readName(central_, static_cast<uint64_t>(directory_) + kCentralSize,
                  getLittleEndian16(central + kCentralNameLength), centralName_)) {
        return false;
    }
    // Steps by the recorded lengths, not by the bytes kept, so a name cut at kMaxMemberName does
    // not misplace the next entry.
    directory_ += static_cast<int64_t>(kCentralSize) +
                  getLittleEndian16(central + kCentralNameLength) +
                  getLittleEndian16(central + kCentralExtraLength) +
                  getLittleEndian16(central + kCentralCommentLength);

    int64_t local = displacement_ + getLittleEndian(central + kCentralLocalOffset);
    uint8_t header[kLocalSize];
    if (local < 0 || !local_.readAt(static_cast<uint64_t>(local), header, sizeof header)) {
        return false;
    }
    entry.storedNameLength = getLittleEndian16(header + kLocalNameLength);
    if (!hasSignature(header, kLocalSignature) ||
        !readName(local_, static_cast<uint64_t>(local) + kLocalSize, entry.storedNameLength,
                  entry.storedName)) {
        return false;
    }

    MemberHeader& m = entry.header;
    m.flags = getLittleEndian16(header + kLocalFlags);
    m.method = getLittleEndian16(header + kLocalMethod);
    m.modTime = getLittleEndian16(header + kLocalTime);
    m.modDate = getLittleEndian16(header + kLocalDate);
    m.crc32 = getLittleEndian(header + kLocalCrc);
    m.compressedSize = getLittleEndian(header + kLocalCompressedSize);
    m.uncompressedSize = getLittleEndian(header + kLocalUncompressedSize);
    if (m.flags & kFlagSizesAfterData) {
        m.crc32 = getLittleEndian(central + kCentralCrc);
        m.compressedSize = getLittleEndian(central + kCentralCompressedSize);
        m.uncompressedSize = getLittleEndian(central + kCentralUncompressedSize);
    }
    entry.localHeader = static_cast<uint64_t>(local);
    // Summed in 64 bits, so that adding a compressed size close to 4 GiB cannot wrap.
    const uint64_t headerBytes = kLocalSize + uint64_t{entry.storedNameLength} +
                                 getLittleEndian16(header + kLocalExtraLength);
    entry.dataStart = entry.localHeader + headerBytes;
    entry.extent = headerBytes + m.compressedSize;
    failed_ = false;
    return true;
}

}  // namespace install
