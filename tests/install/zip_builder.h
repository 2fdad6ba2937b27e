// Builds small ZIP archives for the reader's tests, including damaged ones that no archiver writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ZipMember {
    std::string name = {};
    std::string data = {};
    uint16_t method = 8;          // 0 stored, 8 deflated (by zlib), anything else as given
    bool sizesAfterData = false;  // flag bit 3: zeros in the local header, a data descriptor
    uint16_t dosTime = 0x6B4F;    // 13:26:30
    uint16_t dosDate = 0x52EF;    // 2021-07-15
    std::optional<uint32_t> crc = std::nullopt;  // a wrong CRC-32 in both headers
    std::optional<std::string> rawData =
        std::nullopt;  // the member's data bytes as they are, not compressed
    bool badLocalSignature = false;
    std::optional<uint32_t> localOffset =
        std::nullopt;  // a recorded local-header offset other than the real one
};

struct ZipLayout {
    std::string prefix = {};   // other data in front of the archive
    std::string comment = {};  // archive comment after the end record
    // Puts the local headers and data after the end record, so a member's data runs to the end of
    // the file.
    bool membersAfterEnd = false;
    std::optional<uint16_t> entries =
        std::nullopt;  // a recorded number of entries other than the real one
};

std::string buildZip(const std::vector<ZipMember>& members, const ZipLayout& layout = {});

// Raw DEFLATE of data (zlib, no header).
std::string deflateRaw(const std::string& data);
uint32_t crc32Of(const std::string& data);
