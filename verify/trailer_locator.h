// Finds the signature trailer that ends a signed file and reads its rows, from the end backwards:
// the SigBlock row and everything after it first, then the header rows through the byte count of
// the SigBlock row, so that text inside the certificate bytes or the file name cannot pass for a
// row. A text-mode file may have had its line ends turned into LF, which the count still finds;
// one whose blanks changed as well is found by its rows. Only bounded pieces of the file are read.
#pragma once

#include <cstdint>
#include <string>

#include "verify/byte_source.h"

// The certificate bytes a trailer may carry; a count above it is taken as damage.
inline constexpr int64_t kMaxCertificateBytes = 1 << 20;

struct TrailerLayout {
    std::string recordedName;  // the file-name row
    uint32_t header[7] = {};   // attributes, then creation, last-access, last-write (low, high)
    char certBlock = 'N';      // N, U or C
    char sigBlock = 'B';       // B, X or T
    bool scRow = false;        // the windowed signer's "==SC:xxxxx" row is present
    std::string certificateBytes;
    uint32_t byteCount = 0;  // the third word of the SigBlock row
    uint32_t signature[32] = {};
    uint32_t modulus[32] = {};
    int32_t validFrom = 0;
    int32_t validTo = 0;
    int64_t trailerStart = 0;  // offset of the CR LF that opens the comment
    // The digest covers [0, signedEnd): through the blank after the byte count (binary), or
    // through the byte count, the fold supplying the blank (text).
    int64_t signedEnd = 0;
    bool headerByCount = true;  // false: a text-mode file whose blanks changed, found by its rows
};

enum class LocateResult {
    Found,
    NoTrailer,           // nothing of a trailer in the file
    DataAfterSignature,  // a complete trailer, followed by more data
    Damaged,             // a trailer that cannot be read as written
    ReadError,
};

// Reads the trailer that ends the source. reason gets a one-line explanation for every result but
// Found. May scan the whole source for trailer rows when its end is not a trailer.
LocateResult locateTrailer(ByteSource& source, TrailerLayout& layout, std::string& reason);
