// The options block a stub carries at its own length: the flags byte, one length byte per text,
// the texts, and then the archive.
#pragma once

#include <stdint.h>

#include "stubs/stub_file.h"

inline constexpr int kMaxOptionTexts = 6;

struct StubOptions {
    uint8_t flags = 0;
    int textCount = 0;
    char texts[kMaxOptionTexts][256] = {};
    uint32_t archiveStart = 0;  // where the archive begins in the file
};

// The end of the program's own image: the largest end of a section's raw data, read from the
// PE headers at the start of the file. 0 when the headers cannot be read.
uint32_t imageEnd(StubFile& file);

// Reads the block of textCount texts at the image end. False (with the reason set) when the
// file is too short for it or the headers cannot be read.
bool readStubOptions(StubFile& file, int textCount, StubOptions& options);

// Text n of the block, counted from 1 as the signer counts them.
inline const char* optionText(const StubOptions& options, int n) { return options.texts[n - 1]; }
