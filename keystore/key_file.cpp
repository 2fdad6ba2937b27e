/*
 * Writes and reads private key files, and writes the public part as text. A private file holds a
 * 12-byte header (magic and word count), a DES-CBC block with the secret words, and a clear part
 * with the modulus and the two validity times. The modulus is in both the block and the clear
 * part, so comparing them after decryption shows whether the DES key was right. Format 1, which is
 * read but not written, lacks the creation time and reserved word at the block's end.
 */
#include <cstring>
#include <string>

#include "crypto/byte_order.h"
#include "crypto/des.h"
#include "crypto/signature_scheme.h"
#include "crypto/wipe.h"
#include "keystore/signature_id.h"
#include "keystore/key_file.h"
#include "platform/time_text.h"

namespace {

constexpr uint8_t kMagicFormat2[8] = {0xA7, 0xF7, 0x0D, 0x8B, 0xA2, 0xA9, 0x33, 0xBA};
constexpr uint8_t kMagicFormat1[8] = {0xA7, 0xF7, 0x0D, 0x8B, 0xA2, 0xA9, 0x33, 0xBB};
// Both sizes are whole DES blocks, 67 and 66 of 8 bytes, so no padding is needed. The 8 bytes
// between them are createdAt and reserved.
constexpr size_t kBlockFormat2 = 536;  // 134 words
constexpr size_t kBlockFormat1 = 528;  // 132 words

// P, Q, crtP, crtQ and the modulus follow each other in the record as in the encrypted block.
uint32_t* secretWords(SignatureKey& key) { return key.primeP; }

bool writeAll(FILE* file, const void* data, size_t size) {
    return std::fwrite(data, 1, size, file) == size;
}

bool readAll(FILE* file, void* data, size_t size) {
    return std::fread(data, 1, size, file) == size;
}

}  // namespace

// Writes from the file's current position and leaves the file open.
int writePrivateKeyFile(const SignatureKey& key, const uint8_t desKey8[8], FILE* file) {
    uint8_t header[12];
    std::memcpy(header, kMagicFormat2, 8);
    putBigEndian(header + 8, key.wordCount);

    // secretWords needs a record it may change, hence the copy; it holds the secrets too and is
    // wiped once the block is filled.
    SignatureKey copy = key;
    uint8_t block[kBlockFormat2];
    const uint32_t* words = secretWords(copy);
    // The index runs through the secret fields and the modulus as one array, so reordering or
    // resizing them in SignatureKey would change the file format. Words are little-endian inside
    // the block and big-endian outside it.
    for (size_t i = 0; i < 132; ++i) putLittleEndian(block + 4 * i, words[i]);
    putLittleEndian(block + 528, static_cast<uint32_t>(key.createdAt));
    putLittleEndian(block + 532, key.reserved);
    wipeSignatureKey(copy);
    desCbcEncrypt(desKey8, block, kBlockFormat2 / 8);

    uint8_t clear[136];
    for (int i = 0; i < kModulusWords; ++i) putBigEndian(clear + 4 * i, key.modulus[i]);
    putBigEndian(clear + 128, static_cast<uint32_t>(key.validFrom));
    putBigEndian(clear + 132, static_cast<uint32_t>(key.validTo));

    bool ok = writeAll(file, header, sizeof header) && writeAll(file, block, sizeof block) &&
              writeAll(file, clear, sizeof clear);
    secureWipe(block, sizeof block);
    return ok ? kKeyFileOk : kKeyFileWriteFailed;
}

// On every failure the key comes back wiped, so the caller cannot go on with half-read secrets. A
// wrong DES key and a damaged key both give kKeyFileWrongPassPhrase.
int readPrivateKeyFile(SignatureKey& key, const uint8_t desKey8[8], FILE* file) {
    uint8_t header[12];
    if (!readAll(file, header, sizeof header)) {
        wipeSignatureKey(key);
        return kKeyFileShortRead;
    }
    // An unknown magic has no result of its own: the file is read as format 2 and normally ends in
    // a short read or a modulus mismatch.
    bool format1 = std::memcmp(header, kMagicFormat1, 8) == 0;
    size_t blockSize = format1 ? kBlockFormat1 : kBlockFormat2;

    uint8_t block[kBlockFormat2];
    uint8_t clear[136];
    int result = kKeyFileOk;
    if (!readAll(file, block, blockSize)) {
        result = kKeyFileShortRead;
    } else {
        desCbcDecrypt(desKey8, block, blockSize / 8);
        key.wordCount = getBigEndian(header + 8);
        uint32_t* words = secretWords(key);
        for (size_t i = 0; i < 132; ++i) words[i] = getLittleEndian(block + 4 * i);
        // A format 1 block ends at byte 528, so the buffer beyond it was never filled; both fields
        // are set to 0 instead.
        key.createdAt = format1 ? 0 : static_cast<int32_t>(getLittleEndian(block + 528));
        key.reserved = format1 ? 0 : getLittleEndian(block + 532);
        // The modulus is compared before the validity times are read. For a file cut off right
        // after the modulus, a wrong DES key is thus reported as a wrong pass phrase, and the
        // right one as a short read.
        if (!readAll(file, clear, kModulusWords * 4)) {
            result = kKeyFileShortRead;
        } else {
            for (int i = 0; i < kModulusWords && result == kKeyFileOk; ++i) {
                if (getBigEndian(clear + 4 * i) != key.modulus[i]) result = kKeyFileWrongPassPhrase;
            }
            if (result == kKeyFileOk) {
                if (!readAll(file, clear + 128, 8)) {
                    result = kKeyFileShortRead;
                } else {
                    key.validFrom = static_cast<int32_t>(getBigEndian(clear + 128));
                    key.validTo = static_cast<int32_t>(getBigEndian(clear + 132));
                    // A damaged secret part would sign with a faulty root, which gives the
                    // modulus's factors away; it reads as a damaged file.
                    if (!signatureKeyConsistent(key)) result = kKeyFileWrongPassPhrase;
                }
            }
        }
    }
    // The block holds decrypted secrets here, so it is wiped on success as well as on failure.
    secureWipe(block, sizeof block);
    if (result != kKeyFileOk) wipeSignatureKey(key);
    return result;
}

// Needs no DES key, since the encrypted block is skipped; the modulus is therefore not checked
// against it. The outputs are set only when the result is kKeyFileOk: validity2[0] is the start
// and validity2[1] the end.
int readPublicKeyPart(FILE* file, uint32_t modulus32[kModulusWords], int32_t validity2[2]) {
    uint8_t header[12];
    if (!readAll(file, header, sizeof header)) return kKeyFileShortRead;
    long blockSize = std::memcmp(header, kMagicFormat1, 8) == 0 ? kBlockFormat1 : kBlockFormat2;
    // Seeking past the end of a file can succeed, so a truncated file may show only in the read
    // below.
    if (std::fseek(file, blockSize, SEEK_CUR) != 0) return kKeyFileShortRead;
    uint8_t clear[136];
    if (!readAll(file, clear, sizeof clear)) return kKeyFileShortRead;
    for (int i = 0; i < kModulusWords; ++i) modulus32[i] = getBigEndian(clear + 4 * i);
    validity2[0] = static_cast<int32_t>(getBigEndian(clear + 128));
    validity2[1] = static_cast<int32_t>(getBigEndian(clear + 132));
    return kKeyFileOk;
}

int writePublicSignatureFile(FILE* file, const uint32_t modulus32[kModulusWords],
                             const int32_t validity2[2]) {
    char id[kSignatureIdLength + 1];
    signatureIdOf(modulus32, validity2, id);
    std::string from = formatUtcTime(validity2[0]);
    std::string to = formatUtcTime(validity2[1]);

    // The lines carry their own \r\n, so the file should be open in binary mode; text mode on
    // Windows would write \r\r\n.
    if (std::fprintf(file, "Signature ID:\r\n") < 0) return kKeyFileWriteFailed;
    if (std::fprintf(file, "%s\r\n", id) < 0) return kKeyFileWriteFailed;
    if (std::fprintf(file, "Valid from: %s\r\n", from.c_str()) < 0) return kKeyFileWriteFailed;
    if (std::fprintf(file, "        to: %s\r\n", to.c_str()) < 0) return kKeyFileWriteFailed;
    if (std::fprintf(file, "Public key:\r\n") < 0) return kKeyFileWriteFailed;
    // Eight lines of four words give the modulus's 32; line index 2 starts at word 8.
    for (int line = 0; line < 8; ++line) {
        const uint32_t* w = modulus32 + 4 * line;
        if (std::fprintf(file, "%08lX %08lX %08lX %08lX \r\n", static_cast<unsigned long>(w[0]),
                         static_cast<unsigned long>(w[1]), static_cast<unsigned long>(w[2]),
                         static_cast<unsigned long>(w[3])) < 0) {
            return kKeyFileWriteFailed;
        }
    }
    // Repeats the two times as raw numbers. Going through uint32_t keeps them at eight digits even
    // where long has 64 bits: -1 prints as FFFFFFFF.
    if (std::fprintf(file, "Validity Raw Data: %08lX %08lX\r\n",
                     static_cast<unsigned long>(static_cast<uint32_t>(validity2[0])),
                     static_cast<unsigned long>(static_cast<uint32_t>(validity2[1]))) < 0) {
        return kKeyFileWriteFailed;
    }
    // fprintf may only fill the buffer, so a full disk can show first at this flush.
    return std::fflush(file) == 0 ? kKeyFileOk : kKeyFileWriteFailed;
}
