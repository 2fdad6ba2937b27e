#include "verify/signed_file_check.h"

#include <cstring>
#include <string_view>

#include "certs/certificate_block.h"
#include "crypto/byte_order.h"
#include "crypto/loong.h"
#include "crypto/signature_scheme.h"
#include "keystore/signature_id.h"
#include "platform/time_text.h"
#include "trailer/file_digest.h"
#include "trailer/read_ahead.h"

namespace {

// A piece small enough to stay in the processor's cache from the read to the digest, large enough
// to keep the reads few.
constexpr size_t kDigestPiece = 1 << 16;

VerifyReport& fail(VerifyReport& report, VerifyStatus status, std::string reason) {
    report.status = status;
    report.reason = std::move(reason);
    return report;
}

// Streams [0, end) of the source into the digest of the trailer's mode. Text is read and folded
// on a thread of its own while this one digests, as the signers do; binary files are digested as
// they are read, which MD5 alone outpaces the reads of.
bool digestCovered(ByteSource& source, int64_t end, bool textMode, uint8_t digest[16]) {
    DigestPrefix prefix(textMode);
    if (textMode) {
        int64_t offset = 0;
        const ChunkRead read = [&](uint8_t* into, size_t capacity, size_t& got) {
            got = static_cast<size_t>(
                std::min<int64_t>(static_cast<int64_t>(capacity), end - offset));
            if (!source.readAt(offset, into, got)) return false;
            offset += static_cast<int64_t>(got);
            return true;
        };
        if (digestReadAhead(read, prefix) != ReadAheadResult::Done) return false;
    } else {
        std::vector<uint8_t> piece(kDigestPiece);
        for (int64_t offset = 0; offset < end;) {
            const auto n = static_cast<size_t>(std::min<int64_t>(kDigestPiece, end - offset));
            if (!source.readAt(offset, piece.data(), n)) return false;
            prefix.add(piece.data(), n);
            offset += static_cast<int64_t>(n);
        }
    }
    prefix.finish(digest);
    return true;
}

std::string ordinal(size_t n) { return "notary certificate " + std::to_string(n); }

// Every block must read, verify and certify the very key that made the signature. One that does
// all that still counts for trust only when it was valid when the file was signed, and once.
void checkCertificates(VerifyReport& report, const std::string& certificateBytes, int64_t now) {
    std::string_view bytes(certificateBytes);
    std::string block;
    std::vector<std::string> blocks;
    for (size_t n = 1;; ++n) {
        // Text around the blocks is skipped, as the signers' own list readers skip it.
        const int read = readCertificateBlock(bytes, block);
        if (read == kBlockNoMore) break;
        if (read != kBlockRead) {
            fail(report, VerifyStatus::Invalid, ordinal(n) + " is cut off or too long");
            break;
        }
        NotaryCertificate record;
        if (!certificateUsable(parseCertificate(block, record, now))) {
            fail(report, VerifyStatus::Invalid, ordinal(n) + " does not verify");
            break;
        }
        if (std::memcmp(record.keyModulus, report.layout.modulus, sizeof record.keyModulus) != 0 ||
            record.keyValidFrom != report.layout.validFrom ||
            record.keyValidTo != report.layout.validTo) {
            fail(report, VerifyStatus::Invalid, ordinal(n) + " certifies another key");
            break;
        }
        std::string note;
        const auto stamp = static_cast<int32_t>(report.timeStamp);
        for (size_t k = 0; k < report.notaries.size() && note.empty(); ++k) {
            const NotaryCertificate& earlier = report.notaries[k];
            if (earlier.notaryId == record.notaryId &&
                earlier.serialNumber == record.serialNumber &&
                earlier.issueDate == record.issueDate) {
                note = "the same certificate as " + ordinal(k + 1);
            }
        }
        if (note.empty() && (stamp < record.certValidFrom || stamp > record.certValidTo)) {
            note = "certificate not valid at the time of signing";
        }
        report.notaries.push_back(std::move(record));
        report.notaryNotes.push_back(std::move(note));
    }
    if (report.status == VerifyStatus::Valid && report.notaries.empty()) {
        fail(report, VerifyStatus::Invalid,
             "the notarized signature carries no notary certificate");
    }
    if (report.status != VerifyStatus::Valid) {
        report.notaries.clear();
        report.notaryNotes.clear();
    }
}

// Blank runs shrunk to one blank: text-mode files may have had theirs widened.
std::string collapsedBlanks(const std::string& line) {
    std::string out;
    for (char c : line) {
        const bool blank = c == ' ' || c == '\t';
        if (!blank || out.empty() || out.back() != ' ') out.push_back(blank ? ' ' : c);
    }
    return out;
}

// Each run of blanks and tabs as one blank, none before a line end or at the end.
std::string blanksAsSigned(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\t';
        if (blank) {
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
            continue;
        }
        if ((c == '\r' || c == '\n') && !out.empty() && out.back() == ' ') out.pop_back();
        out.push_back(c);
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

SignerStatement readSignerStatement(const std::string& block, bool lineEndsMayHaveChanged) {
    constexpr std::string_view start = "-----Signer Information (Not notarized)-----";
    constexpr std::string_view end = "-----End Signer Information-----";
    std::vector<std::string> lines;
    for (size_t pos = 0; pos < block.size();) {
        size_t eol = block.find_first_of("\r\n", pos);
        if (eol == std::string::npos) eol = block.size();
        lines.push_back(block.substr(pos, eol - pos));
        pos = eol;
        // CR CR LF is what a CR LF becomes when a transfer adds a CR before every LF.
        if (lineEndsMayHaveChanged && block.compare(pos, 3, "\r\r\n") == 0) ++pos;
        if (pos < block.size() && block[pos] == '\r') ++pos;
        if (pos < block.size() && block[pos] == '\n') ++pos;
    }
    // Every line end doubled leaves an empty line after each line the signer wrote.
    bool doubled = lineEndsMayHaveChanged && lines.size() > 1;
    for (size_t k = 1; k < lines.size() && doubled; k += 2) doubled = lines[k].empty();
    if (doubled) {
        for (size_t k = 1; 2 * k < lines.size(); ++k) lines[k] = std::move(lines[2 * k]);
        lines.resize((lines.size() + 1) / 2);
    }
    SignerStatement s;
    size_t i = 0;
    if (!lines.empty() && collapsedBlanks(lines[0]).compare(0, start.size(), start) == 0) {
        i = 1;
        if (i < lines.size() && lines[i].compare(0, 5, "Name:") == 0) s.name = lines[i++].substr(5);
    }
    std::vector<std::string> info;
    for (; i < lines.size() && collapsedBlanks(lines[i]).compare(0, end.size(), end) != 0; ++i)
        info.push_back(lines[i]);
    while (!info.empty() && info.back().find_first_not_of(" \t") == std::string::npos)
        info.pop_back();
    for (size_t k = 0; k < info.size(); ++k) s.information.append(k ? "\n" : "").append(info[k]);
    return s;
}

VerifyReport verifySignedSource(ByteSource& source, int64_t now) {
    VerifyReport report;
    std::string reason;
    switch (locateTrailer(source, report.layout, reason)) {
        case LocateResult::Found: break;
        case LocateResult::NoTrailer: return fail(report, VerifyStatus::Unsigned, reason);
        case LocateResult::ReadError: return fail(report, VerifyStatus::ReadError, reason);
        case LocateResult::DataAfterSignature:
            report.dataAfterSignature = true;
            return fail(report, VerifyStatus::Invalid, reason);
        case LocateResult::Damaged: return fail(report, VerifyStatus::Invalid, reason);
    }
    const TrailerLayout& t = report.layout;
    report.trailerRead = true;
    char id[kSignatureIdLength + 1];
    const int32_t validity[2] = {t.validFrom, t.validTo};
    signatureIdOf(t.modulus, validity, id);
    report.signatureId = id;

    // Recovery presumes a normalized odd modulus and a value below it.
    if ((t.modulus[0] & 1) == 0 || (t.modulus[31] & 0x80000000u) == 0) {
        return fail(report, VerifyStatus::Invalid,
                    "the trailer's modulus is not an odd 1024-bit number");
    }
    if (loongcmp(32, t.signature, 32, t.modulus) >= 0) {
        return fail(report, VerifyStatus::Invalid, "the signature value is not below the modulus");
    }
    uint8_t block[64] = {};
    int bits = 0;
    if (recoverMessage(t.modulus, t.signature, bits, block) != 0 || bits != 256) {
        return fail(report, VerifyStatus::Invalid,
                    "the signature does not verify under the trailer's key");
    }
    uint8_t digest[16];
    if (!digestCovered(source, t.signedEnd, t.sigBlock == 'T', digest)) {
        return fail(report, VerifyStatus::ReadError, "read error");
    }
    if (std::memcmp(block, digest, 16) != 0) {
        return fail(report, VerifyStatus::Invalid, "the content was changed: the digest differs");
    }
    if (static_cast<int32_t>(getBigEndian(block + 16)) != t.validFrom ||
        static_cast<int32_t>(getBigEndian(block + 20)) != t.validTo) {
        return fail(report, VerifyStatus::Invalid,
                    "the validity in the signature differs from the trailer's");
    }
    const auto stamp = static_cast<int32_t>(getBigEndian(block + 24));
    if (stamp < t.validFrom || stamp > t.validTo) {
        return fail(report, VerifyStatus::Invalid,
                    "the time stamp lies outside the key's validity");
    }
    report.signatureVerified = true;
    report.timeStamp = getBigEndian(block + 24);
    report.serialNumber = getBigEndian(block + 28);
    report.status = VerifyStatus::Valid;
    if (stamp > now + kClockMarginSeconds) {
        report.notes.push_back("the time stamp lies in the future: " + formatUtcTime(stamp));
    }

    // A text signature covers the words, not the blanks between them: what is shown of a text
    // file is shown with its blank runs as one blank, the way it was signed.
    const bool textMode = t.sigBlock == 'T';
    const std::string certificateBytes =
        textMode ? blanksAsSigned(t.certificateBytes) : t.certificateBytes;
    if (textMode) report.layout.recordedName = blanksAsSigned(t.recordedName);
    if (t.certBlock == 'C') {
        checkCertificates(report, certificateBytes, now);
    } else if (t.certBlock == 'U') {
        report.hasSignerStatement = true;
        report.signer = readSignerStatement(certificateBytes, textMode);
    }
    return report;
}

namespace {

// The file's reads, each reported to the watch, which may refuse the next one.
class WatchedSource : public ByteSource {
  public:
    WatchedSource(ByteSource& inner, const ReadWatch& watch) : inner_(inner), watch_(watch) {}
    int64_t size() const override { return inner_.size(); }
    bool readAt(int64_t offset, void* out, size_t count) override {
        if (!inner_.readAt(offset, out, count)) return false;
        return watch_(offset + static_cast<int64_t>(count), inner_.size());
    }

  private:
    ByteSource& inner_;
    const ReadWatch& watch_;
};

VerifyReport verifyOpened(FileByteSource& source, FileOpenResult opened, int64_t now) {
    VerifyReport report;
    switch (opened) {
        case FileOpenResult::Opened: return verifySignedSource(source, now);
        case FileOpenResult::Missing: return fail(report, VerifyStatus::ReadError, "no such file");
        case FileOpenResult::IsFolder:
            return fail(report, VerifyStatus::ReadError, "a folder, not a file");
        case FileOpenResult::CannotOpen:
            return fail(report, VerifyStatus::ReadError, "cannot be opened");
        case FileOpenResult::CannotSeek:
        case FileOpenResult::CannotRead:
            return fail(report, VerifyStatus::ReadError, "cannot be read");
    }
    return report;
}

}  // namespace

VerifyReport verifySignedFile(const std::string& path, int64_t now) {
    FileByteSource source;
    return verifyOpened(source, source.open(path), now);
}

VerifyReport verifySignedFile(const std::string& path, int64_t now, const ReadWatch& watch) {
    FileByteSource source;
    const FileOpenResult opened = source.open(path);
    if (opened != FileOpenResult::Opened || !watch) return verifyOpened(source, opened, now);
    WatchedSource watched(source, watch);
    return verifySignedSource(watched, now);
}

VerifyReport verifyStandardInput(int64_t now) {
    FileByteSource source;
    return verifyOpened(source, source.openStandardInput(), now);
}
