// The file a self-extractor or self-installer is made of: the deciphered stub, the options block
// (flags, one length byte per text, the texts) and the ZIP archive unchanged, end to end.
#pragma once

#include <cstdint>
#include <string>

// A stub file holds at most this many bytes; no more are read.
inline constexpr size_t kMaxStubBytes = 65536;
// An option text's length is stored in one byte.
inline constexpr size_t kMaxOptionTextBytes = 255;

// Writes the file at outputPath (replacing it) from the stub at stubPath, deciphered under key
// (the built-in stub key unless one is given), the flags byte, the textCount texts and the ZIP at
// zipPath. False when a file cannot be opened, read or written, when the stub is empty, or when a
// text is longer than 255 bytes (its length byte could not hold it); a partly written output is
// removed.
bool BuildStubbedArchive(const std::string& stubPath, uint8_t flags, int textCount,
                         const std::string* texts, const std::string& zipPath,
                         const std::string& outputPath, const uint8_t* key = nullptr);
