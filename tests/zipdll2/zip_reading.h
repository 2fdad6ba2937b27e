// A small reader of finished archives for the tests: the central directory (with ZIP64 values),
// and each member's data inflated and checked against its CRC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReadMember {
    std::string name;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint64_t offset = 0;
    uint32_t externalAttributes = 0;
    int64_t unixTime = -1;      // from the extended-time field, -1 without one
    std::vector<uint8_t> data;  // inflated; empty when too large to keep
    bool crcMatches = false;
};

struct ReadArchive {
    bool ok = false;  // every record found where the end records say
    bool zip64End = false;
    std::vector<ReadMember> members;
};

ReadArchive readArchive(const std::string& path);
