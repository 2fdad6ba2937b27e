// The trailer is found from the end: the file must end exactly with the last row, so nothing can
// be appended after a signature unnoticed, and the digest covers every byte up to the blank that
// ends the SigBlock row.
#include "stubs/self_check.h"

#include <stdlib.h>
#include <string.h>

#include "crypto/byte_order.h"
#include "crypto/md5.h"
#include "crypto/signature_scheme.h"
#include "keystore/signature_id.h"
#include "stubs/stub_report.h"
#include "trailer/trailer_format.h"

namespace {

// Certificate lists are a few kilobytes; the trailer must lie within this many bytes of the end.
constexpr uint32_t kTailBytes = 65536;
using trailer_format::kCommentEnd;
using trailer_format::kCommentStart;
using trailer_format::kSigBlockTag;

const char* findLast(const char* text, uint32_t size, const char* what, uint32_t before) {
    uint32_t n = static_cast<uint32_t>(strlen(what));
    if (before > size) before = size;
    for (uint32_t i = before; i >= n; --i) {
        if (memcmp(text + i - n, what, n) == 0) return text + i - n;
    }
    return nullptr;
}

bool hexWord(const char*& p, const char* end, int digits, uint32_t& value) {
    value = 0;
    for (int i = 0; i < digits; ++i, ++p) {
        if (p >= end) return false;
        char c = *p;
        uint32_t v;
        if (c >= '0' && c <= '9')
            v = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            v = static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
        value = value << 4 | v;
    }
    return true;
}

bool literal(const char*& p, const char* end, const char* text) {
    size_t n = strlen(text);
    if (static_cast<size_t>(end - p) < n || memcmp(p, text, n) != 0) return false;
    p += n;
    return true;
}

// Words laid out as the trailer writer lays them: "%08lX " each, a line end after every eighth.
bool wordRows(const char*& p, const char* end, uint32_t words[32]) {
    for (int k = 0; k < 32; ++k) {
        if (!hexWord(p, end, 8, words[k]) || !literal(p, end, " ")) return false;
        if (k % 8 == 7 && !literal(p, end, "\r\n")) return false;
    }
    return true;
}

// The digest of the file's first length bytes, of which those from tailStart on are already in
// tail: each byte is read from the file once.
bool digestPrefix(StubFile& file, uint32_t length, uint32_t tailStart, const char* tail,
                  uint8_t digest[16]) {
    const uint32_t kChunk = 262144;
    uint8_t* buffer = static_cast<uint8_t*>(malloc(kChunk));
    if (!buffer || !file.seek(0)) {
        free(buffer);
        return false;
    }
    Md5Context context;
    md5Init(&context);
    bool ok = true;
    for (uint32_t done = 0; done < tailStart && ok;) {
        uint32_t n = tailStart - done < kChunk ? tailStart - done : kChunk;
        ok = file.read(buffer, n) == static_cast<int32_t>(n);
        md5Update(&context, buffer, n);
        done += n;
    }
    md5Update(&context, tail, length - tailStart);
    md5Final(digest, &context);
    free(buffer);
    return ok;
}

struct HeapBuffer {
    explicit HeapBuffer(uint32_t n) : bytes(static_cast<char*>(malloc(n))) {}
    ~HeapBuffer() { free(bytes); }
    HeapBuffer(const HeapBuffer&) = delete;
    HeapBuffer& operator=(const HeapBuffer&) = delete;
    char* bytes;
};

bool refuse(const char* why) {
    setFailure("The signature of this file does not check: it was changed or damaged", why);
    return false;
}

}  // namespace

bool checkOwnSignature(StubFile& file, const char* expectedId, SelfCheck& check) {
    uint32_t size = file.size();
    uint32_t tail = size < kTailBytes ? size : kTailBytes;
    uint32_t tailStart = size - tail;
    HeapBuffer buffer(tail ? tail : 1);
    char* text = buffer.bytes;
    if (!text) return refuse("out of memory");
    bool ok = file.readAt(tailStart, text, tail);
    const char* end = text + tail;
    const char* sig = ok ? findLast(text, tail, kSigBlockTag, tail) : nullptr;
    const char* start =
        sig ? findLast(text, tail, kCommentStart, static_cast<uint32_t>(sig - text)) : nullptr;
    if (!sig || !start)
        return refuse(ok ? "no signature trailer at its end" : "the file cannot be read");
    const char* p = sig + strlen(kSigBlockTag);
    uint32_t counts[3], signature[32], modulus[32], validFrom = 0, validTo = 0;
    // Executable or binary digests only: a text-mode digest would let bytes change unnoticed.
    bool parsed = p < end &&
                  (*p == trailer_format::kExecutableMode || *p == trailer_format::kBinaryMode) &&
                  literal(++p, end, " ") && hexWord(p, end, 4, counts[0]) && literal(p, end, " ") &&
                  hexWord(p, end, 4, counts[1]) && literal(p, end, " ") &&
                  hexWord(p, end, 8, counts[2]) && literal(p, end, " ");
    uint32_t signedEnd = tailStart + static_cast<uint32_t>(p - text);
    parsed = parsed && literal(p, end, "\r\n") && wordRows(p, end, signature) &&
             wordRows(p, end, modulus) && hexWord(p, end, 8, validFrom) && literal(p, end, " ") &&
             hexWord(p, end, 8, validTo) && literal(p, end, kCommentEnd) && p == end;
    check.trailerStart = tailStart + static_cast<uint32_t>(start - text);
    if (!parsed) return refuse("the signature trailer is damaged");

    uint8_t digest[16];
    if (!digestPrefix(file, signedEnd, tailStart, text, digest))
        return refuse("the file cannot be read");
    int bits = 0;
    uint8_t block[64] = {};
    if (recoverMessage(modulus, signature, bits, block) != 0 || bits != 256)
        return refuse("the signature is not valid for the key it carries");
    if (memcmp(block, digest, 16) != 0) return refuse("the contents differ from what was signed");
    if (getBigEndian(block + 16) != validFrom || getBigEndian(block + 20) != validTo)
        return refuse("the validity differs from the signed one");
    check.timeStamp = getBigEndian(block + 24);
    check.serialNumber = getBigEndian(block + 28);
    if (static_cast<int32_t>(check.timeStamp) < static_cast<int32_t>(validFrom) ||
        static_cast<int32_t>(check.timeStamp) > static_cast<int32_t>(validTo))
        return refuse("it was signed outside the signature's validity");
    int32_t validity[2] = {static_cast<int32_t>(validFrom), static_cast<int32_t>(validTo)};
    signatureIdOf(modulus, validity, check.signatureId);
    if (strcmp(check.signatureId, expectedId) != 0)
        return refuse("it names another signer than the key that signed it");
    return true;
}
