/* The two check sums zlib's inflate calls, in their smallest form: zlib's own carry tables of
   several kilobytes would not leave the stub room below its limit. The CRC is also the members'
   check value. Same interface and results as zlib's. */
#include <zlib.h>

static unsigned long crcTable[256];

uLong ZEXPORT crc32(uLong crc, const Bytef* buf, uInt len) {
    if (!crcTable[1]) {
        for (unsigned long n = 0; n < 256; ++n) {
            unsigned long c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320UL ^ (c >> 1) : c >> 1;
            crcTable[n] = c;
        }
    }
    if (!buf) return 0;
    crc = ~crc & 0xFFFFFFFFUL;
    while (len--) crc = crcTable[(crc ^ *buf++) & 0xFF] ^ (crc >> 8);
    return ~crc & 0xFFFFFFFFUL;
}

uLong ZEXPORT adler32(uLong adler, const Bytef* buf, uInt len) {
    unsigned long a = adler & 0xFFFF, b = (adler >> 16) & 0xFFFF;
    if (!buf) return 1;
    while (len--) {
        a = (a + *buf++) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}
