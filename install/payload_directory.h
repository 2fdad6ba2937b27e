// The payload's central directory, walked in order: each entry with the local header it points at.
// The end record is searched backwards in the last 32,000 bytes; the directory's real position is
// the end record's position minus the directory size, and its distance from the recorded offset
// (the displacement: data in front of the archive) is added to every recorded local-header offset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "install/payload_file.h"
#include "install/payload_reader.h"

namespace install {

struct EndRecord {
    uint64_t position = 0;
    uint16_t entries = 0;
    uint32_t directorySize = 0;
    uint32_t directoryOffset = 0;
};

// Finds the end record of the archive in payload, whose size is size. False when there is none.
bool findEndRecord(PayloadFile& payload, uint64_t size, EndRecord& end);

// One entry of the directory, as its local header describes it (the CRC-32 and sizes of the
// central header where the local one defers them).
struct DirectoryEntry {
    std::string storedName;         // the local name, at most kMaxMemberName bytes of it
    uint16_t storedNameLength = 0;  // the local name's length as recorded
    MemberHeader header;
    uint64_t localHeader = 0;  // where the local header starts
    uint64_t dataStart = 0;    // where the member's data starts
    uint64_t extent = 0;       // local header, name, extra field and compressed data
};

// Reads of the payload served from a block read ahead: the directory's entries follow one another,
// and so, mostly, do the local headers, with no more than a small member's data between them.
class BlockReader {
  public:
    explicit BlockReader(PayloadFile& payload) : payload_(payload) {}
    // Exactly n bytes at position; false when they are not all there.
    bool readAt(uint64_t position, void* out, size_t n);

  private:
    static constexpr size_t kBlock = 64u << 10;
    PayloadFile& payload_;
    std::vector<uint8_t> block_;
    uint64_t start_ = 0;  // where the block was read
    size_t filled_ = 0;
};

class DirectoryWalk {
  public:
    DirectoryWalk(PayloadFile& payload, const EndRecord& end);
    // Reads the next entry: false once every entry was read, or when a central or local header
    // (or a name) cannot be read (failed() then tells).
    bool next(DirectoryEntry& entry);
    bool failed() const { return failed_; }

  private:
    BlockReader central_;
    BlockReader local_;
    unsigned left_;
    int64_t directory_;
    int64_t displacement_;
    std::string centralName_;
    bool failed_ = false;
};

}  // namespace install
