/*
 * Lays out the ZIP records as plain byte vectors and works out the values that go into them. The
 * record functions take their arguments and return bytes without touching a file, so the caller
 * decides where the bytes land and keeps the positions. A local header can be built twice from one
 * EntryRecord, first with provisional sizes and then with the final ones. This works because its
 * length depends only on the name and zip64Local, which must not change in between.
 */
#include "zipdll2/zip_records.h"

#include "platform/files.h"
#include "platform/local_time.h"

namespace {

constexpr uint16_t kTagZip64 = 0x0001;
constexpr uint16_t kTagExtendedTime = 0x5455;
constexpr uint16_t kVersionMadeBy = 20;  // host 0 (MS-DOS attributes), ZIP 2.0
constexpr uint16_t kVersionZip64 = 45;

// Appends integers low byte first, whatever the machine's own byte order, so u32(0x04034b50) gives
// 50 4B 03 04. u16 keeps only the low 16 bits of its argument. The calls return the object so that
// a record can be written as a chain in field order.
class Bytes {
  public:
    Bytes& u16(uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& u64(uint64_t v) {
        return u32(static_cast<uint32_t>(v)).u32(static_cast<uint32_t>(v >> 32));
    }
    Bytes& text(const std::string& s) {
        out.insert(out.end(), s.begin(), s.end());
        return *this;
    }
    std::vector<uint8_t> out;
};

uint16_t versionNeeded(const EntryRecord& e, bool zip64) {
    if (zip64) return kVersionZip64;
    return e.method == kMethodDeflated ? 20 : 10;
}

// 0xFFFFFFFF is the marker that sends a reader to the ZIP64 field, so a value of exactly that size
// counts as too large as well.
uint32_t clamp32(uint64_t v) { return v >= kMax32 ? kMax32 : static_cast<uint32_t>(v); }

// Adds exactly 9 bytes: tag 2, length 2, flags 1, time 4. Both headers count on that 9 in their
// extra length. Only the low 32 bits of the time are kept.
void extendedTime(Bytes& b, int64_t unixTime) {
    b.u16(kTagExtendedTime).u16(5).out.push_back(1);  // flags: modification time follows
    b.u32(static_cast<uint32_t>(unixTime));
}

}  // namespace

std::vector<uint8_t> localHeader(const EntryRecord& e) {
    Bytes b;
    // The 20 bytes are the ZIP64 tag and length (4) and two 8-byte sizes.
    uint16_t extra = 9 + (e.zip64Local ? 20 : 0);
    b.u32(0x04034b50).u16(versionNeeded(e, e.zip64Local)).u16(e.flags).u16(e.method);
    b.u16(e.dosTime).u16(e.dosDate).u32(e.crc);
    if (e.zip64Local) {
        b.u32(kMax32).u32(kMax32);
    } else {
        b.u32(static_cast<uint32_t>(e.compressedSize))
            .u32(static_cast<uint32_t>(e.uncompressedSize));
    }
    b.u16(static_cast<uint16_t>(e.name.size())).u16(extra).text(e.name);
    // The ZIP64 field has to come directly after the name, since localZip64SizesOffset finds it
    // there. Its uncompressed size goes first, the reverse of the 32-bit fields.
    if (e.zip64Local) b.u16(kTagZip64).u16(16).u64(e.uncompressedSize).u64(e.compressedSize);
    extendedTime(b, e.unixTime);
    return b.out;
}

// 30 bytes of fixed header, the name, then the field's tag and length: a 5-byte name puts the
// sizes at 39.
size_t localZip64SizesOffset(const EntryRecord& e) { return 30 + e.name.size() + 4; }

std::vector<uint8_t> centralHeader(const EntryRecord& e) {
    // Only the values that do not fit go into the ZIP64 field, in this fixed order; a reader tells
    // which are there from the 32-bit fields that hold the marker. With only the offset too large,
    // the field holds 8 bytes and the extra length is 9 + 4 + 8 = 21.
    Bytes z64;
    if (e.uncompressedSize >= kMax32) z64.u64(e.uncompressedSize);
    if (e.compressedSize >= kMax32) z64.u64(e.compressedSize);
    if (e.localHeaderOffset >= kMax32) z64.u64(e.localHeaderOffset);
    bool zip64 = !z64.out.empty();
    Bytes b;
    uint16_t extra = static_cast<uint16_t>(9 + (zip64 ? 4 + z64.out.size() : 0));
    b.u32(0x02014b50).u16(zip64 ? kVersionZip64 : kVersionMadeBy);
    // zip64Local counts here even when the final sizes are small, so that both headers of the
    // entry ask for the same version.
    b.u16(versionNeeded(e, zip64 || e.zip64Local)).u16(e.flags).u16(e.method);
    b.u16(e.dosTime).u16(e.dosDate).u32(e.crc);
    b.u32(clamp32(e.compressedSize)).u32(clamp32(e.uncompressedSize));
    b.u16(static_cast<uint16_t>(e.name.size())).u16(extra).u16(0);  // no comment
    b.u16(0).u16(0).u32(e.externalAttributes).u32(clamp32(e.localHeaderOffset));
    b.text(e.name);
    if (zip64) {
        b.u16(kTagZip64).u16(static_cast<uint16_t>(z64.out.size()));
        b.out.insert(b.out.end(), z64.out.begin(), z64.out.end());
    }
    extendedTime(b, e.unixTime);
    return b.out;
}

std::vector<uint8_t> endRecords(uint64_t entries, uint64_t centralOffset, uint64_t centralSize) {
    Bytes b;
    bool zip64 = entries >= kMax16 || centralOffset >= kMax32 || centralSize >= kMax32;
    if (zip64) {
        // The ZIP64 end record starts where the central directory stops, so these bytes must be
        // written directly after it. The 44 below is the record's 56 bytes less its signature and
        // the size field itself.
        uint64_t recordOffset = centralOffset + centralSize;
        b.u32(0x06064b50).u64(44).u16(kVersionZip64).u16(kVersionZip64).u32(0).u32(0);
        b.u64(entries).u64(entries).u64(centralSize).u64(centralOffset);
        b.u32(0x07064b50).u32(0).u64(recordOffset).u32(1);
    }
    uint16_t count = entries >= kMax16 ? kMax16 : static_cast<uint16_t>(entries);
    b.u32(0x06054b50).u16(0).u16(0).u16(count).u16(count);
    b.u32(clamp32(centralSize)).u32(clamp32(centralOffset)).u16(0);
    return b.out;
}

void dosTimeOf(uint64_t fileTime, uint16_t& time, uint16_t& date) {
    platform::LocalTime t;
    if (!platform::localTimeFromFileTime(fileTime, t) || t.year < 1980) {
        t = platform::LocalTime{};
    }
    // The year has seven bits counted from 1980, so 2107 is the last that fits. Seconds are kept
    // in steps of two: 13:45:31 becomes 13, 45 and 15, packed as 0x6DAF.
    if (t.year > 2107) t = platform::LocalTime{2107, 12, 31, 23, 59, 58};
    time = static_cast<uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
    date = static_cast<uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
}

bool isUtf8BeyondAscii(const std::string& name) {
    bool beyond = false;
    for (size_t i = 0; i < name.size();) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        beyond = true;
        // Stray continuation bytes and C0 or C1 get length 0. F5 and above fall through to 3 and
        // are refused by the next line, which also refuses a sequence cut off by the end of the
        // name.
        size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        if (length == 0 || (c >= 0xF0 && length != 4) || i + length > name.size()) return false;
        // The shift leaves the lead byte's payload bits: 5, 4 or 3 of them for lengths 2, 3 and 4.
        // C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        uint32_t cp = c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            unsigned char n = static_cast<unsigned char>(name[i + k]);
            if ((n & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (n & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return beyond;
}

int percentSaved(uint64_t uncompressed, uint64_t compressed) {
    // Besides avoiding a division by zero, this keeps the unsigned subtraction below from
    // wrapping. The final line takes twice the percentage and rounds half up: 1000 bytes packed to
    // 335 give 133, then 134 / 2 = 67.
    if (uncompressed == 0 || compressed >= uncompressed) return 0;
    // Scaled down first so that 200 * n cannot overflow for the largest members.
    while (uncompressed > 0xFFFFFFFFull) {
        uncompressed >>= 8;
        compressed >>= 8;
    }
    return static_cast<int>((200 * (uncompressed - compressed) / uncompressed + 1) / 2);
}
