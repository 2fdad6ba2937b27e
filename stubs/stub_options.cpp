/*
 * Finds and reads the options stored behind the program's image. readStubOptions takes the block's
 * start from imageEnd, reads the flags and text lengths, then the texts one after another, and
 * records the position behind them as the archive's start.
 */
#include "stubs/stub_options.h"

#include "stubs/stub_report.h"

namespace {

uint32_t get16(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }
uint32_t get32(const uint8_t* p) { return get16(p) | (get16(p + 2) << 16); }

}  // namespace

uint32_t imageEnd(StubFile& file) {
    uint8_t dos[64];
    if (!file.readAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return 0;
    uint32_t pe = get32(dos + 0x3C);
    uint8_t header[24];
    if (!file.readAt(pe, header, sizeof header) || get32(header) != 0x00004550) return 0;
    uint32_t sections = get16(header + 6);
    uint32_t optionalSize = get16(header + 20);
    // The section table follows the 4-byte signature, the 20-byte file header and the optional
    // header, whose size varies.
    uint32_t table = pe + 24 + optionalSize;
    uint32_t end = 0;
    for (uint32_t i = 0; i < sections; ++i) {
        uint8_t section[40];
        if (!file.readAt(table + 40 * i, section, sizeof section)) return 0;
        uint32_t rawSize = get32(section + 16);
        uint32_t rawStart = get32(section + 20);
        // The table need not be in file order, so the largest end counts. Raw data at 0x400 of
        // size 0x200 and at 0x600 of size 0x100 gives 0x700. Sections without raw data take no
        // room.
        if (rawSize && rawStart + rawSize > end) end = rawStart + rawSize;
    }
    return end;
}

bool readStubOptions(StubFile& file, int textCount, StubOptions& options) {
    uint32_t at = imageEnd(file);
    uint8_t head[1 + kMaxOptionTexts];
    if (at == 0 || textCount > kMaxOptionTexts ||
        !file.readAt(at, head, static_cast<uint32_t>(1 + textCount))) {
        setFailure("The file holds no options block; it is not a complete self-extracting archive");
        return false;
    }
    options.flags = head[0];
    options.textCount = textCount;
    at += 1 + static_cast<uint32_t>(textCount);
    for (int i = 0; i < textCount; ++i) {
        uint32_t length = head[1 + i];
        if (!file.readAt(at, options.texts[i], length)) {
            setFailure("The options block of the file is cut short");
            return false;
        }
        // A length comes from one byte, so it is at most 255 and the terminator still fits into
        // the 256-byte text.
        options.texts[i][length] = 0;
        at += length;
    }
    options.archiveStart = at;
    return true;
}
