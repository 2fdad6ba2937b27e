// The byte layouts of the PKWARE ZIP records this writer emits: local and central headers with
// the extended-time and ZIP64 extra fields, and the end records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflated = 8;
inline constexpr uint16_t kFlagUtf8Name = 0x0800;
inline constexpr uint32_t kMax32 = 0xFFFFFFFFu;
inline constexpr uint16_t kMax16 = 0xFFFFu;

struct EntryRecord {
    std::string name;
    uint16_t method = kMethodStored;
    uint16_t flags = 0;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    int64_t unixTime = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint64_t localHeaderOffset = 0;
    uint32_t externalAttributes = 0;
    bool zip64Local = false;  // the local header carries a ZIP64 field for the sizes
};

// The local header; sizes and CRC as the record holds them (rewritten once the data is out).
std::vector<uint8_t> localHeader(const EntryRecord& e);
// Where the CRC and the sizes start inside the local header, and the ZIP64 sizes when present.
inline constexpr size_t kLocalCrcOffset = 14;
size_t localZip64SizesOffset(const EntryRecord& e);

std::vector<uint8_t> centralHeader(const EntryRecord& e);

// The end of central directory record, preceded by the ZIP64 end record and its locator when the
// entry count or a position needs them. zip64EndOffset is where those would start.
std::vector<uint8_t> endRecords(uint64_t entries, uint64_t centralOffset, uint64_t centralSize);

// MS-DOS date and time of a file time in local time; dates before 1980 become 1980-01-01 00:00.
void dosTimeOf(uint64_t fileTime, uint16_t& time, uint16_t& date);

// True for a name with bytes outside ASCII that form valid UTF-8 (stored with kFlagUtf8Name).
bool isUtf8BeyondAscii(const std::string& name);

// The compression Info-ZIP reports: percent saved, rounded, never below 0.
int percentSaved(uint64_t uncompressed, uint64_t compressed);
