// Reads the last signature trailer of a signed file back and checks it the way a verifier would.
// Tolerant of changed line ends and blank runs, which text-mode signatures are meant to survive.
#pragma once

#include <cstdint>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/md5.h"
#include "crypto/signature_scheme.h"

namespace testtrailer {

struct ReadTrailer {
    std::string fileName;
    uint32_t header[7] = {};  // attributes, then the three times as low/high pairs
    char certBlock = '?';
    char sigBlock = '?';
    bool scRow = false;            // the windowed signer's "==SC:xxxxx" row is present
    std::string certificateBytes;  // what stands between the CertBlock row and the SC/SigBlock row
    uint32_t counts[3] = {};       // 256, 256, byte count
    uint32_t signature[32] = {};
    uint32_t modulus[32] = {};
    int32_t validFrom = 0;
    int32_t validTo = 0;
    size_t trailerStart = 0;  // offset of "<!--"
    size_t signedEnd = 0;     // end of the digest-covered bytes (binary mode)
    // From the recovered block:
    uint32_t timeStamp = 0;
    uint32_t serialNumber = 0;
};

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads a hexadecimal token after white space; pos moves past it.
inline bool hexToken(const std::string& s, size_t& pos, uint32_t& value) {
    while (pos < s.size() && isSpace(s[pos])) ++pos;
    size_t start = pos;
    uint64_t v = 0;
    while (pos < s.size() && std::isxdigit(static_cast<unsigned char>(s[pos])) && pos - start < 9) {
        char c = s[pos++];
        v = v * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    if (pos == start || pos - start > 8 || (pos < s.size() && !isSpace(s[pos]))) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// Folded as text-mode signing folds a file.
inline void textModeDigest(const std::string& bytes, uint8_t digest[16]) {
    std::string folded;
    bool inRun = false;
    for (unsigned char c : bytes) {
        if (c >= 0x21 && c <= 0x7E) {
            folded.push_back(static_cast<char>(c));
            inRun = false;
        } else if (!inRun) {
            folded.push_back(' ');
            inRun = true;
        }
    }
    if (!inRun) folded.push_back(' ');
    md5Digest(folded.data(), folded.size(), digest);
}

// Parses the last trailer of the file's bytes. Returns "" or why it cannot be read.
inline std::string parseTrailer(const std::string& file, ReadTrailer& t) {
    // Blank runs may have changed, so the start is found by its words.
    const std::string start = "FNAT==*";
    size_t sig = file.rfind("==SigBlock==");
    if (sig == std::string::npos) return "no SigBlock row";
    size_t open = file.rfind(start, sig);
    if (open == std::string::npos) return "no trailer start";
    size_t comment = file.rfind("<!--", open);
    if (comment == std::string::npos) return "no comment start";
    t.trailerStart = comment;
    size_t pos = open + start.size();
    while (pos < file.size() && (file[pos] == ' ' || file[pos] == '\t')) ++pos;
    size_t lineEnd = file.find_first_of("\r\n", pos);
    if (lineEnd == std::string::npos || lineEnd > sig) return "no line end after the file name";
    t.fileName = file.substr(pos, lineEnd - pos);
    pos = lineEnd;
    for (uint32_t& w : t.header) {
        if (!hexToken(file, pos, w)) return "header words unreadable";
    }
    const std::string cert = "==CertBlock==";
    size_t c = file.find(cert, pos);
    if (c == std::string::npos || c > sig) return "no CertBlock row";
    t.certBlock = file[c + cert.size()];
    size_t certStart = file.find('\n', c);
    if (certStart == std::string::npos) return "no line end after CertBlock";
    ++certStart;
    size_t certEnd = sig;
    const std::string sc = "==SC:xxxxx";
    size_t scAt = file.rfind(sc, sig);
    if (scAt != std::string::npos && scAt >= certStart &&
        file.find_first_not_of("\r\n", scAt + sc.size()) == sig) {
        t.scRow = true;
        certEnd = scAt;
    }
    t.certificateBytes = file.substr(certStart, certEnd - certStart);
    t.sigBlock = file[sig + 12];
    pos = sig + 13;
    for (uint32_t& w : t.counts) {
        if (!hexToken(file, pos, w)) return "SigBlock counts unreadable";
    }
    t.signedEnd = pos + 1;  // the row ends with one blank, which the digest covers
    for (uint32_t& w : t.signature) {
        if (!hexToken(file, pos, w)) return "signature words unreadable";
    }
    for (uint32_t& w : t.modulus) {
        if (!hexToken(file, pos, w)) return "modulus words unreadable";
    }
    uint32_t from = 0, to = 0;
    if (!hexToken(file, pos, from) || !hexToken(file, pos, to)) return "validity unreadable";
    t.validFrom = static_cast<int32_t>(from);
    t.validTo = static_cast<int32_t>(to);
    while (pos < file.size() && isSpace(file[pos])) ++pos;
    if (file.compare(pos, 3, "-->") != 0) return "no comment end";
    return "";
}

inline uint32_t bigEndian(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Recovers the signed block and checks digest and validity. Returns "" or why the check failed.
inline std::string checkTrailer(const std::string& file, ReadTrailer& t) {
    uint8_t digest[16];
    if (t.sigBlock == 'T') {
        // Everything up to the end of the count word; folding supplies the final blank.
        size_t end = t.signedEnd - 1;
        textModeDigest(file.substr(0, end), digest);
    } else if (t.sigBlock == 'B' || t.sigBlock == 'X') {
        if (t.signedEnd > file.size() || file[t.signedEnd - 1] != ' ') {
            return "SigBlock row does not end with a blank";
        }
        md5Digest(file.data(), t.signedEnd, digest);
    } else {
        return std::string("unknown SigBlock letter ") + t.sigBlock;
    }
    int bits = 0;
    uint8_t block[64] = {};
    if (recoverMessage(t.modulus, t.signature, bits, block) != 0)
        return "signature not recoverable";
    if (bits != 256) return "recovered block is not 256 bits";
    if (std::memcmp(block, digest, 16) != 0) return "digest differs: the file was changed";
    if (static_cast<int32_t>(bigEndian(block + 16)) != t.validFrom ||
        static_cast<int32_t>(bigEndian(block + 20)) != t.validTo) {
        return "validity in the signature differs from the trailer's";
    }
    t.timeStamp = bigEndian(block + 24);
    t.serialNumber = bigEndian(block + 28);
    return "";
}

}  // namespace testtrailer
