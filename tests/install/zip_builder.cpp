/*
 * Assembles a ZIP archive in memory. buildZip grows two strings side by side, the local headers
 * with their data and the central directory, and joins them with an end record. Where a local
 * header ends up depends on the layout, so its offset is noted in the first loop and patched into
 * the central header in a second one. Optional values in a member or the layout replace the
 * computed ones, which is how inconsistent archives come about.
 */
#include "tests/install/zip_builder.h"

#include <zlib.h>

namespace {

// Low byte first, as ZIP stores its numbers: 0x0403 goes out as 03 04. Bits above the sixteenth
// are dropped.
void put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

std::string deflateRaw(const std::string& data) {
    z_stream zs{};
    // Negative window bits make zlib write raw DEFLATE without its header and checksum, the form
    // that ZIP method 8 holds.
    deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // With room for the worst case, one deflate call with Z_FINISH takes all the input, so no
    // output loop is needed.
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())) + 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

uint32_t crc32Of(const std::string& data) {
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string buildZip(const std::vector<ZipMember>& members, const ZipLayout& layout) {
    std::string locals;
    std::string central;
    std::vector<uint32_t> offsets;
    for (const ZipMember& m : members) {
        // rawData wins over method, and a method other than 8 gets the plain bytes, whatever
        // number the header records.
        std::string stored = m.rawData ? *m.rawData : m.method == 8 ? deflateRaw(m.data) : m.data;
        uint32_t crc = m.crc ? *m.crc : crc32Of(m.data);
        uint16_t flags = m.sizesAfterData ? 8 : 0;
        offsets.push_back(static_cast<uint32_t>(locals.size()));

        locals += m.badLocalSignature ? std::string("PK\x03\x05", 4) : std::string("PK\x03\x04", 4);
        put16(locals, 20);
        put16(locals, flags);
        put16(locals, m.method);
        put16(locals, m.dosTime);
        put16(locals, m.dosDate);
        put32(locals, m.sizesAfterData ? 0 : crc);
        put32(locals, m.sizesAfterData ? 0 : static_cast<uint32_t>(stored.size()));
        put32(locals, m.sizesAfterData ? 0 : static_cast<uint32_t>(m.data.size()));
        put16(locals, static_cast<uint32_t>(m.name.size()));
        put16(locals, 4);  // an extra field the reader must skip
        locals += m.name;
        // Four bytes, to match the length written above. The explicit count keeps the two NULs,
        // which a plain literal would lose.
        locals += std::string("\xFE\xCA\x00\x00", 4);
        locals += stored;
        if (m.sizesAfterData) {
            locals += std::string("PK\x07\x08", 4);
            put32(locals, crc);
            put32(locals, static_cast<uint32_t>(stored.size()));
            put32(locals, static_cast<uint32_t>(m.data.size()));
        }

        central += std::string("PK\x01\x02", 4);
        put16(central, 20);
        put16(central, 20);
        put16(central, flags);
        put16(central, m.method);
        put16(central, m.dosTime);
        put16(central, m.dosDate);
        put32(central, crc);
        put32(central, static_cast<uint32_t>(stored.size()));
        put32(central, static_cast<uint32_t>(m.data.size()));
        put16(central, static_cast<uint32_t>(m.name.size()));
        put16(central, 0);
        put16(central, 3);  // a comment the reader must skip
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        central.resize(central.size() + 4);  // offset, filled in below
        central += m.name;
        central += "c!c";
    }

    uint16_t entries = layout.entries ? *layout.entries : static_cast<uint16_t>(members.size());
    // Offsets count from the first byte after the prefix, whose length is added nowhere.
    uint32_t directoryOffset = layout.membersAfterEnd ? 0 : static_cast<uint32_t>(locals.size());
    uint32_t localBase = layout.membersAfterEnd ? static_cast<uint32_t>(central.size() + 22) : 0;
    // Fill in each central header's local offset.
    size_t at = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        uint32_t offset = members[i].localOffset ? *members[i].localOffset : localBase + offsets[i];
        std::string field;
        put32(field, offset);
        // The offset is the last of a central header's 46 fixed bytes, hence 42. After a member
        // named "a.txt" the next header starts at 46 + 5 + 3 = 54, the 3 being the "c!c" comment.
        central.replace(at + 42, 4, field);
        at += 46 + members[i].name.size() + 3;
    }

    std::string end("PK\x05\x06", 4);
    put16(end, 0);
    put16(end, 0);
    put16(end, entries);
    put16(end, entries);
    put32(end, static_cast<uint32_t>(central.size()));
    put32(end, directoryOffset);
    put16(end, static_cast<uint32_t>(layout.comment.size()));
    end += layout.comment;

    if (layout.membersAfterEnd) return layout.prefix + central + end + locals;
    return layout.prefix + locals + central + end;
}
