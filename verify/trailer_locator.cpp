#include "verify/trailer_locator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "trailer/trailer_format.h"

namespace {

// The end of a trailer, even with its blanks widened, lies well inside this many bytes.
constexpr int64_t kTailWindow = 64 * 1024;
// Room for the file-name row: a Windows name is at most 255 characters.
constexpr int64_t kNameWindow = 1024;
// A text-mode file whose blanks changed: longest blank run between two header words.
constexpr size_t kBlankRunLimit = 64;
constexpr int64_t kScanPiece = 1 << 20;

constexpr std::string_view kCertBlockTag = trailer_format::kCertBlockTag;
constexpr std::string_view kSigBlockTag = trailer_format::kSigBlockTag;
constexpr std::string_view kSignerStart = "-----Signer Information (Not notarized)-----";
constexpr std::string_view kCertificateStart = "-----Quorvane: Digital Certificate-----";
using trailer_format::kHeaderRowLength;
using trailer_format::kNoCertificate;
using trailer_format::kNotarized;
using trailer_format::kSignerInformation;
using trailer_format::kTextMode;

// Bytes that text folding turns into blanks separate the words of a trailer.
bool isBlank(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x21 || u > 0x7E;
}

bool parseHexWord(std::string_view text, uint32_t& value) {
    if (text.empty() || text.size() > 8) return false;
    uint32_t v = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
        if (digit < 0) return false;
        v = v * 16 + static_cast<uint32_t>(digit);
    }
    value = v;
    return true;
}

// Words of a trailer read from the back; blank runs longer than limit end the reading.
class BackwardWords {
  public:
    BackwardWords(std::string_view text, size_t end, size_t blankLimit = SIZE_MAX)
        : text_(text), pos_(end), blankLimit_(blankLimit) {}
    bool next(std::string_view& word) {
        size_t blanks = 0;
        while (pos_ > 0 && isBlank(text_[pos_ - 1])) {
            if (++blanks > blankLimit_) return false;
            --pos_;
        }
        const size_t end = pos_;
        while (pos_ > 0 && !isBlank(text_[pos_ - 1])) --pos_;
        word = text_.substr(pos_, end - pos_);
        return !word.empty();
    }
    bool nextHex(uint32_t& value) {
        std::string_view word;
        return next(word) && parseHexWord(word, value);
    }
    size_t position() const { return pos_; }

  private:
    std::string_view text_;
    size_t pos_;
    size_t blankLimit_;
};

class ForwardWords {
  public:
    ForwardWords(std::string_view text, size_t start) : text_(text), pos_(start) {}
    bool next(std::string_view& word) {
        while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
        const size_t start = pos_;
        while (pos_ < text_.size() && !isBlank(text_[pos_])) ++pos_;
        word = text_.substr(start, pos_ - start);
        return !word.empty();
    }
    bool nextHex(uint32_t& value) {
        std::string_view word;
        return next(word) && parseHexWord(word, value);
    }
    size_t position() const { return pos_; }

  private:
    std::string_view text_;
    size_t pos_;
};

std::string hex8(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(v));
    return text;
}

std::string wordRows(const uint32_t words[32]) {
    std::string rows;
    for (int i = 0; i < 32; ++i) rows.append(hex8(words[i])).append(i % 8 == 7 ? " \r\n" : " ");
    return rows;
}

// The SigBlock row and everything after it, as the signer writes them.
std::string renderedTail(const TrailerLayout& t) {
    std::string rows = std::string(kSigBlockTag) + t.sigBlock + " 0100 0100 " + hex8(t.byteCount);
    rows.append(" \r\n").append(wordRows(t.signature)).append(wordRows(t.modulus));
    rows.append(hex8(static_cast<uint32_t>(t.validFrom))).append(" ");
    rows.append(hex8(static_cast<uint32_t>(t.validTo))).append("\r\n-->\r\n");
    return rows;
}

// The SigBlock row follows the certificate bytes directly, which need not end with a line end: the
// tag may end a longer word.
bool endsWithSigBlockTag(std::string_view word, char& letter) {
    if (word.size() < kSigBlockTag.size() + 1) return false;
    word = word.substr(word.size() - kSigBlockTag.size() - 1);
    if (word.substr(0, kSigBlockTag.size()) != kSigBlockTag) return false;
    letter = word.back();
    return letter == trailer_format::kBinaryMode || letter == trailer_format::kExecutableMode ||
           letter == trailer_format::kTextMode;
}

enum class TailRead { Read, NotATrailerEnd, Damaged };

// Rows 8 to 13 read backwards from the end of tail; sigRow and countEnd are offsets in tail.
TailRead readTail(std::string_view tail, TrailerLayout& t, size_t& sigRow, size_t& countEnd,
                  std::string& reason) {
    BackwardWords words(tail, tail.size());
    std::string_view word;
    if (!words.next(word) || word != "-->") return TailRead::NotATrailerEnd;
    uint32_t from = 0, to = 0;
    if (!words.nextHex(to) || !words.nextHex(from)) {
        reason = "the validity row of the trailer is unreadable";
        return TailRead::Damaged;
    }
    t.validFrom = static_cast<int32_t>(from);
    t.validTo = static_cast<int32_t>(to);
    for (int i = 31; i >= 0; --i) {
        if (!words.nextHex(t.modulus[i])) {
            reason = "the modulus rows of the trailer are unreadable";
            return TailRead::Damaged;
        }
    }
    for (int i = 31; i >= 0; --i) {
        if (!words.nextHex(t.signature[i])) {
            reason = "the signature rows of the trailer are unreadable";
            return TailRead::Damaged;
        }
    }
    uint32_t first = 0, second = 0;
    if (!words.nextHex(t.byteCount)) {
        reason = "the SigBlock row is unreadable";
        return TailRead::Damaged;
    }
    countEnd = words.position();
    while (countEnd < tail.size() && !isBlank(tail[countEnd])) ++countEnd;
    if (!words.nextHex(second) || !words.nextHex(first) || !words.next(word) ||
        !endsWithSigBlockTag(word, t.sigBlock)) {
        reason = "the SigBlock row is unreadable";
        return TailRead::Damaged;
    }
    if (first != 256 || second != 256) {
        reason = "the SigBlock row does not read 0100 0100";
        return TailRead::Damaged;
    }
    sigRow = words.position() + word.size() - kSigBlockTag.size() - 1;
    return TailRead::Read;
}

bool parseHeaderRow(std::string_view row, uint32_t header[7]) {
    if (row.size() != kHeaderRowLength) return false;
    for (int i = 0; i < 7; ++i) {
        std::string_view word = row.substr(static_cast<size_t>(i) * 9, 8);
        for (char c : word) {
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
        }
        if (i < 6 && row[static_cast<size_t>(i) * 9 + 8] != ' ') return false;
        parseHexWord(word, header[i]);
    }
    return true;
}

// The certificate bytes less the windowed signer's SC row.
void splitScRow(std::string& bytes, std::string_view eol, bool& scRow) {
    const std::string row = trailer_format::kWindowedTag + std::string(eol);
    scRow = bytes.size() >= row.size() &&
            bytes.compare(bytes.size() - row.size(), row.size(), row) == 0;
    if (scRow) bytes.resize(bytes.size() - row.size());
}

// How line ends stand in the file: as the signer wrote them, or every CR LF turned into LF (a
// text file taken to a system of LF line ends).
enum class LineEnds { AsWritten, LineFeeds };

// The header rows where the byte count puts them, byte for byte as written but for the line ends.
LocateResult headerByCount(ByteSource& source, int64_t sigRow, LineEnds ends, TrailerLayout& t,
                           std::string& reason) {
    const std::string_view eol = ends == LineEnds::AsWritten ? "\r\n" : "\n";
    const std::string commentStart = std::string(eol) + trailer_format::kCommentOpening;
    const std::string certBlockRow = std::string(eol) + "==CertBlock==";
    const size_t row5Length = certBlockRow.size() + 1 + eol.size();
    const auto fixedRows =
        static_cast<int64_t>(commentStart.size() + eol.size() + kHeaderRowLength + row5Length);
    const int64_t count = t.byteCount;
    if (count > kMaxCertificateBytes) {
        reason = "the byte count of the SigBlock row is too large";
        return LocateResult::Damaged;
    }
    if (sigRow < fixedRows + count / 2) {
        reason = "the byte count of the SigBlock row points outside the file";
        return LocateResult::Damaged;
    }
    const int64_t regionStart = std::max<int64_t>(0, sigRow - count - fixedRows - kNameWindow);
    std::string region;
    if (!source.readRange(regionStart, sigRow - regionStart, region)) {
        reason = "read error";
        return LocateResult::ReadError;
    }
    // Walk back over count bytes as written; a lone LF stands for the CR LF it was.
    size_t c = region.size();
    int64_t remaining = count;
    while (remaining > 0 && c > 0) {
        --c;
        const bool lone = region[c] == '\n' && (c == 0 || region[c - 1] != '\r');
        remaining -= ends == LineEnds::LineFeeds && lone ? 2 : 1;
    }
    if (remaining != 0 || c < static_cast<size_t>(fixedRows)) {
        reason = remaining > 0 || ends == LineEnds::AsWritten
                     ? "the byte count of the SigBlock row points outside the file"
                     : "the CertBlock row is not where the byte count of the SigBlock row puts it";
        return LocateResult::Damaged;
    }
    std::string_view view(region);
    std::string_view row5 = view.substr(c - row5Length, row5Length);
    const char letter = row5[certBlockRow.size()];
    if (row5.substr(0, certBlockRow.size()) != certBlockRow ||
        row5.substr(certBlockRow.size() + 1) != eol ||
        (letter != kNoCertificate && letter != kSignerInformation && letter != kNotarized)) {
        reason = "the CertBlock row is not where the byte count of the SigBlock row puts it";
        return LocateResult::Damaged;
    }
    const size_t row4 = c - row5Length - kHeaderRowLength;
    if (!parseHeaderRow(view.substr(row4, kHeaderRowLength), t.header) ||
        view.substr(row4 - eol.size(), eol.size()) != eol) {
        reason = "the row of attributes and file times is unreadable";
        return LocateResult::Damaged;
    }
    const size_t nameEnd = row4 - eol.size();
    const size_t open = view.rfind(commentStart, nameEnd - commentStart.size());
    if (open == std::string_view::npos) {
        reason = "the file-name row of the trailer is unreadable";
        return LocateResult::Damaged;
    }
    t.recordedName =
        region.substr(open + commentStart.size(), nameEnd - open - commentStart.size());
    t.trailerStart = regionStart + static_cast<int64_t>(open);
    t.certBlock = letter;
    t.certificateBytes = region.substr(c);
    splitScRow(t.certificateBytes, eol, t.scRow);
    if (letter == kNoCertificate && !t.certificateBytes.empty()) {
        reason = "a trailer marked as without certificates carries certificate bytes";
        return LocateResult::Damaged;
    }
    t.headerByCount = true;
    return LocateResult::Found;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// True when text begins with the words of marker, any blank run standing for any other.
bool startsWithWords(std::string_view text, std::string_view marker) {
    size_t t = 0;
    for (size_t m = 0; m < marker.size(); ++m) {
        if (isBlank(marker[m])) {
            if (t >= text.size() || !isBlank(text[t])) return false;
            while (t < text.size() && isBlank(text[t]) && t < marker.size() + kBlankRunLimit) ++t;
            while (m + 1 < marker.size() && isBlank(marker[m + 1])) ++m;
        } else {
            if (t >= text.size() || text[t] != marker[m]) return false;
            ++t;
        }
    }
    return true;
}

// Where the certificate bytes of a text-mode trailer end: before the SC row, if there is one.
struct RegionEnd {
    size_t contentEnd = 0;  // just after the last non-blank byte before the SC row
    size_t bytesEnd = 0;    // where the certificate bytes end (the SC row's start, or the end)
    bool scRow = false;
};

RegionEnd regionEndOf(std::string_view view) {
    constexpr std::string_view sc = trailer_format::kWindowedTag;
    RegionEnd e;
    size_t end = view.size();
    while (end > 0 && isBlank(view[end - 1])) --end;
    e.bytesEnd = view.size();
    if (end >= sc.size() && view.substr(end - sc.size(), sc.size()) == sc &&
        (end == sc.size() || isBlank(view[end - sc.size() - 1]))) {
        e.scRow = true;
        e.bytesEnd = end - sc.size();
        end = e.bytesEnd;
        while (end > 0 && isBlank(view[end - 1])) --end;
    }
    e.contentEnd = end;
    return e;
}

// A text-mode candidate for the CertBlock row at c in region, which ends at the SigBlock row.
// Every look is bounded, so that trying many candidates stays linear in the region.
bool textCandidate(const std::string& region, const RegionEnd& end, int64_t regionStart, size_t c,
                   TrailerLayout& t) {
    std::string_view view(region);
    const size_t after = c + kCertBlockTag.size();
    if (after + 1 >= view.size() || !isBlank(view[after + 1])) return false;
    if (c > 0 && !isBlank(view[c - 1])) return false;
    const char letter = view[after];
    size_t p = after + 1;
    while (p < view.size() && isBlank(view[p]) && p - after <= kBlankRunLimit) ++p;
    if (letter == kNoCertificate) {
        if (after + 1 < end.contentEnd) return false;  // certificate bytes without certificates
    } else if (letter == kSignerInformation || letter == kNotarized) {
        if (p >= end.bytesEnd ||
            !startsWithWords(view.substr(p, end.bytesEnd - p),
                             letter == kSignerInformation ? kSignerStart : kCertificateStart)) {
            return false;
        }
    } else {
        return false;
    }
    // Before the CertBlock row: the seven header words, then the file-name row.
    BackwardWords words(view, c, kBlankRunLimit);
    uint32_t header[7];
    for (int i = 6; i >= 0; --i) {
        if (!words.nextHex(header[i])) return false;
    }
    const size_t headerStart = words.position();
    const size_t searchFrom = headerStart > static_cast<size_t>(kNameWindow + kBlankRunLimit)
                                  ? headerStart - static_cast<size_t>(kNameWindow + kBlankRunLimit)
                                  : 0;
    std::string_view nameArea = view.substr(searchFrom, headerStart - searchFrom);
    const size_t found = nameArea.rfind(trailer_format::kFileNameTag);
    if (found == std::string_view::npos) return false;
    const size_t tag = searchFrom + found;
    size_t nameStart = tag + 7;
    while (nameStart < headerStart && (view[nameStart] == ' ' || view[nameStart] == '\t'))
        ++nameStart;
    const size_t eol = view.substr(nameStart, headerStart - nameStart).find_first_of("\r\n");
    if (eol == std::string_view::npos) return false;
    const size_t nameEnd = nameStart + eol;
    if (!trimBlanks(view.substr(nameEnd, headerStart - nameEnd)).empty()) return false;
    BackwardWords opening(view, tag, kBlankRunLimit);
    std::string_view word;
    if (!opening.next(word) || word != trailer_format::kCommentMarker) return false;
    size_t open = opening.position();
    while (open > 0 && isBlank(view[open - 1]) && view[open - 1] != '\n' &&
           opening.position() - open < kBlankRunLimit) {
        --open;
    }
    if (open > 0 && view[open - 1] == '\n') --open;
    if (open > 0 && view[open - 1] == '\r') --open;
    t.trailerStart = regionStart + static_cast<int64_t>(open);
    t.recordedName = region.substr(nameStart, nameEnd - nameStart);
    std::copy(header, header + 7, t.header);
    t.certBlock = letter;
    t.certificateBytes =
        letter == kNoCertificate ? std::string() : region.substr(p, end.bytesEnd - p);
    t.scRow = end.scRow;
    t.headerByCount = false;
    return true;
}

// Text-mode files may have had their line ends and blank runs changed, which moves the header rows
// away from where the byte count puts them. They are then found by their rows: the nearest
// CertBlock row before the SigBlock row whose content and header rows read as written.
LocateResult headerByRows(ByteSource& source, int64_t sigRow, TrailerLayout& t,
                          std::string& reason) {
    const int64_t regionStart =
        std::max<int64_t>(0, sigRow - kMaxCertificateBytes - 2 * kNameWindow);
    std::string region;
    if (!source.readRange(regionStart, sigRow - regionStart, region)) {
        reason = "read error";
        return LocateResult::ReadError;
    }
    const RegionEnd end = regionEndOf(region);
    size_t from = region.size();
    while (from > 0) {
        const size_t c = region.rfind(kCertBlockTag, from - 1);
        if (c == std::string::npos) break;
        if (textCandidate(region, end, regionStart, c, t)) return LocateResult::Found;
        from = c;
    }
    reason = "the header rows of the trailer are not found";
    return LocateResult::Damaged;
}

struct ScanResult {
    int64_t lastSigBlock = -1;
    bool anyStart = false;
    bool readError = false;
};

// Looks through the whole source for rows of a trailer.
ScanResult scanForTrailerRows(ByteSource& source) {
    ScanResult r;
    constexpr std::string_view start = trailer_format::kFileNameTag;
    const size_t overlap = std::max(kSigBlockTag.size(), start.size()) - 1;
    std::vector<char> piece(static_cast<size_t>(kScanPiece) + overlap);
    size_t kept = 0;
    int64_t base = 0;  // offset of piece[0]
    for (int64_t offset = 0; offset < source.size();) {
        const auto n = static_cast<size_t>(std::min<int64_t>(kScanPiece, source.size() - offset));
        if (!source.readAt(offset, piece.data() + kept, n)) {
            r.readError = true;
            return r;
        }
        std::string_view view(piece.data(), kept + n);
        for (size_t at = view.find(kSigBlockTag); at != std::string_view::npos;
             at = view.find(kSigBlockTag, at + 1)) {
            r.lastSigBlock = base + static_cast<int64_t>(at);
        }
        if (view.find(start) != std::string_view::npos) r.anyStart = true;
        offset += static_cast<int64_t>(n);
        kept = std::min(overlap, view.size());
        std::memmove(piece.data(), view.data() + view.size() - kept, kept);
        base = offset - static_cast<int64_t>(kept);
    }
    return r;
}

// True when a whole SigBlock row and the rows after it start at offset and more than blanks follow.
bool completeRowsFollowedByData(ByteSource& source, int64_t offset) {
    std::string window;
    const int64_t n = std::min<int64_t>(kTailWindow, source.size() - offset);
    if (!source.readRange(offset, n, window)) return false;
    ForwardWords words(window, 0);
    std::string_view word;
    char letter = 0;
    if (!words.next(word) || !endsWithSigBlockTag(word, letter)) return false;
    uint32_t v = 0;
    for (int i = 0; i < 3 + 64 + 2; ++i) {
        if (!words.nextHex(v)) return false;
    }
    if (!words.next(word) || word != "-->") return false;
    size_t p = words.position();
    while (p < window.size() && isBlank(window[p])) ++p;
    return p < window.size() || offset + n < source.size();
}

}  // namespace

LocateResult locateTrailer(ByteSource& source, TrailerLayout& layout, std::string& reason) {
    layout = TrailerLayout{};
    reason.clear();
    const int64_t size = source.size();
    const int64_t tailStart = std::max<int64_t>(0, size - kTailWindow);
    std::string tail;
    if (!source.readRange(tailStart, size - tailStart, tail)) {
        reason = "read error";
        return LocateResult::ReadError;
    }
    size_t sigRow = 0, countEnd = 0;
    std::string tailReason;
    TailRead read = readTail(tail, layout, sigRow, countEnd, tailReason);
    if (read == TailRead::Read && layout.sigBlock != kTextMode) {
        // Binary signatures cover every byte: what follows the SigBlock row must be as written.
        const std::string expected = renderedTail(layout);
        std::string_view actual = std::string_view(tail).substr(sigRow);
        if (actual != expected) {
            if (actual.substr(0, expected.size()) == expected) {
                reason = "data after the signature";
                return LocateResult::DataAfterSignature;
            }
            reason = "the rows after the SigBlock row are not as the signer writes them";
            return LocateResult::Damaged;
        }
    }
    if (read == TailRead::Read) {
        const int64_t sigRowAt = tailStart + static_cast<int64_t>(sigRow);
        layout.signedEnd =
            tailStart + static_cast<int64_t>(countEnd) + (layout.sigBlock == kTextMode ? 0 : 1);
        LocateResult r = headerByCount(source, sigRowAt, LineEnds::AsWritten, layout, reason);
        if (r == LocateResult::Damaged && layout.sigBlock == kTextMode) {
            std::string other;
            r = headerByCount(source, sigRowAt, LineEnds::LineFeeds, layout, other);
            if (r == LocateResult::Damaged) r = headerByRows(source, sigRowAt, layout, other);
            if (r == LocateResult::ReadError) reason = other;
        }
        if (r == LocateResult::Found) reason.clear();
        return r;
    }

    ScanResult scan = scanForTrailerRows(source);
    if (scan.readError) {
        reason = "read error";
        return LocateResult::ReadError;
    }
    if (scan.lastSigBlock >= 0 && completeRowsFollowedByData(source, scan.lastSigBlock)) {
        reason = "data after the signature";
        return LocateResult::DataAfterSignature;
    }
    if (read == TailRead::Damaged && (scan.lastSigBlock >= 0 || scan.anyStart)) {
        reason = tailReason;
        return LocateResult::Damaged;
    }
    if (scan.lastSigBlock >= 0 || scan.anyStart) {
        reason = "the signature trailer is cut off or damaged";
        return LocateResult::Damaged;
    }
    reason = "no signature trailer";
    return LocateResult::NoTrailer;
}
