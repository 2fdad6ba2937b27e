/*
 * Reads an archive back from its end: the end record gives the entry count and the start of the
 * central directory, each entry there is decoded into a member, and the member's offset leads to
 * its local header and data. An early return leaves ok false and keeps the members gathered so
 * far. The end record must be the last 22 bytes, so an archive with a trailing comment is not
 * accepted.
 */
#include "tests/zipdll2/zip_reading.h"

#include <zlib.h>

#include "tests/support/scratch.h"

namespace {

// Folds the bytes from the highest down, so 50 4B 03 04 gives 0x04034b50; at() throws
// std::out_of_range past the end.
uint64_t le(const std::vector<uint8_t>& b, size_t at, int width) {
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<size_t>(i));
    return v;
}

bool inflateMember(const std::vector<uint8_t>& file, ReadMember& m) {
    size_t at = static_cast<size_t>(m.offset);
    if (le(file, at, 4) != 0x04034b50) return false;
    // The local header has its own name and extra lengths, which may differ from the central ones;
    // with 9 and 0 the data starts 39 bytes after the header's start.
    size_t data = at + 30 + le(file, at + 26, 2) + le(file, at + 28, 2);
    if (data + m.compressedSize > file.size()) return false;
    if (m.method == 0) {
        m.data.assign(file.begin() + static_cast<std::ptrdiff_t>(data),
                      file.begin() + static_cast<std::ptrdiff_t>(data + m.compressedSize));
    } else {
        m.data.resize(static_cast<size_t>(m.uncompressedSize));
        z_stream z{};
        // Negative window bits select raw deflate, as ZIP members carry no zlib header.
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = const_cast<Bytef*>(file.data() + data);
        z.avail_in = static_cast<uInt>(m.compressedSize);
        z.next_out = m.data.data();
        z.avail_out = static_cast<uInt>(m.data.size());
        int rc = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        // Passes only when the stream ends having filled exactly the declared size.
        if (rc != Z_STREAM_END || z.avail_out != 0) return false;
    }
    m.crcMatches = crc32(0, m.data.data(), static_cast<uInt>(m.data.size())) == m.crc;
    return true;
}

}  // namespace

ReadArchive readArchive(const std::string& path) {
    ReadArchive archive;
    std::vector<uint8_t> f = readFileBytes(path);
    if (f.size() < 22) return archive;
    size_t end = f.size() - 22;
    if (le(f, end, 4) != 0x06054b50) return archive;
    uint64_t count = le(f, end + 10, 2);
    uint64_t centralOffset = le(f, end + 16, 4);
    // The ZIP64 locator sits right before the end record, with its 8-byte record offset at end -
    // 20 + 8.
    if (end >= 20 && le(f, end - 20, 4) == 0x07064b50) {
        size_t record = static_cast<size_t>(le(f, end - 12, 8));
        if (le(f, record, 4) != 0x06064b50) return archive;
        archive.zip64End = true;
        count = le(f, record + 32, 8);
        centralOffset = le(f, record + 48, 8);
    }
    size_t at = static_cast<size_t>(centralOffset);
    for (uint64_t i = 0; i < count; ++i) {
        if (at + 46 > f.size() || le(f, at, 4) != 0x02014b50) return archive;
        ReadMember m;
        m.flags = static_cast<uint16_t>(le(f, at + 8, 2));
        m.method = static_cast<uint16_t>(le(f, at + 10, 2));
        m.dosTime = static_cast<uint16_t>(le(f, at + 12, 2));
        m.dosDate = static_cast<uint16_t>(le(f, at + 14, 2));
        m.crc = static_cast<uint32_t>(le(f, at + 16, 4));
        m.compressedSize = le(f, at + 20, 4);
        m.uncompressedSize = le(f, at + 24, 4);
        size_t nameLength = le(f, at + 28, 2), extraLength = le(f, at + 30, 2),
               commentLength = le(f, at + 32, 2);
        m.externalAttributes = static_cast<uint32_t>(le(f, at + 38, 4));
        m.offset = le(f, at + 42, 4);
        m.name.assign(f.begin() + static_cast<std::ptrdiff_t>(at + 46),
                      f.begin() + static_cast<std::ptrdiff_t>(at + 46 + nameLength));
        for (size_t x = at + 46 + nameLength; x + 4 <= at + 46 + nameLength + extraLength;) {
            uint64_t tag = le(f, x, 2), size = le(f, x + 2, 2);
            size_t v = x + 4;
            if (tag == 0x0001) {
                // The ZIP64 field holds just the values saturated in the entry, in this order, so
                // v moves only past those present.
                if (m.uncompressedSize == 0xFFFFFFFF) m.uncompressedSize = le(f, v, 8), v += 8;
                if (m.compressedSize == 0xFFFFFFFF) m.compressedSize = le(f, v, 8), v += 8;
                if (m.offset == 0xFFFFFFFF) m.offset = le(f, v, 8);
            } else if (tag == 0x5455 && (f[v] & 1)) {
                m.unixTime = static_cast<int32_t>(le(f, v + 1, 4));
            }
            x += 4 + size;
        }
        // Members above 64 MiB are listed without data and with crcMatches false.
        if (m.uncompressedSize <= (64u << 20) && !inflateMember(f, m)) return archive;
        archive.members.push_back(std::move(m));
        at += 46 + nameLength + extraLength + commentLength;
    }
    archive.ok = true;
    return archive;
}
