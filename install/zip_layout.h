// The ZIP records that both of the product's ZIP readers take apart (the installer's payload
// reader and the self-extractor stubs), as the published format lays them out, and the check of
// the member names they write.
//
// What the two share stops here, at what the stubs' 65,536 bytes allow: plain constants and
// functions on fixed buffers, no standard library. The readers themselves stay apart: the
// installer's works through the platform layer and the Ui, keeps its positions and ranges in
// standard containers and reports through message boxes of its own texts; the stubs' runs on
// Win32 alone with fixed buffers, checks every name before it writes anything, and puts each file
// in place only once checked.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace zip_layout {

// End of central directory record.
inline constexpr uint32_t kEndSignature = 0x06054B50;
inline constexpr uint32_t kEndSize = 22;
inline constexpr uint32_t kEndEntries = 10;
inline constexpr uint32_t kEndDirectorySize = 12;
inline constexpr uint32_t kEndDirectoryOffset = 16;
// The end record is looked for in this many bytes at the archive's end.
inline constexpr uint32_t kEndSearch = 32000;

// Central directory header.
inline constexpr uint32_t kCentralSignature = 0x02014B50;
inline constexpr uint32_t kCentralSize = 46;
inline constexpr uint32_t kCentralFlags = 8;
inline constexpr uint32_t kCentralMethod = 10;
inline constexpr uint32_t kCentralCrc = 16;
inline constexpr uint32_t kCentralCompressedSize = 20;
inline constexpr uint32_t kCentralUncompressedSize = 24;
inline constexpr uint32_t kCentralNameLength = 28;
inline constexpr uint32_t kCentralExtraLength = 30;
inline constexpr uint32_t kCentralCommentLength = 32;
inline constexpr uint32_t kCentralLocalOffset = 42;

// Local file header.
inline constexpr uint32_t kLocalSignature = 0x04034B50;
inline constexpr uint32_t kLocalSize = 30;
inline constexpr uint32_t kLocalFlags = 6;
inline constexpr uint32_t kLocalMethod = 8;
inline constexpr uint32_t kLocalTime = 10;
inline constexpr uint32_t kLocalDate = 12;
inline constexpr uint32_t kLocalCrc = 14;
inline constexpr uint32_t kLocalCompressedSize = 18;
inline constexpr uint32_t kLocalUncompressedSize = 22;
inline constexpr uint32_t kLocalNameLength = 26;
inline constexpr uint32_t kLocalExtraLength = 28;

// General-purpose flags and methods.
inline constexpr uint16_t kFlagSizesAfterData = 0x0008;  // CRC and sizes in the central header
inline constexpr uint16_t kFlagUtf8Name = 0x0800;        // the name is UTF-8, else code page 437
inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflated = 8;

inline uint32_t get16(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }
inline uint32_t get32(const uint8_t* p) { return get16(p) | (get16(p + 2) << 16); }

enum class NameCheck {
    Ok,
    LeavesFolder,  // absolute, a drive or stream, or a part Windows reads as "." or ".."
    Device,        // a part Windows opens as a device in every folder: CON, aux.txt, COM1, ...
};

// Checks a member name whose separators are already separator. Windows drops trailing dots and
// blanks from a part, so ". ." and "..." name the parent, and a last part of "." or ". " makes the
// name that of the folder it lies in (the target folder itself for "." alone).
NameCheck checkMemberName(const char* name, char separator);

}  // namespace zip_layout
