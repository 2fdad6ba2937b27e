/*
 * Takes a request apart in one forward pass. The start marker and the number of marker lines are
 * checked first, so that later searches for a marker can have one result only. A LineReader then
 * walks the fixed lines, while the two free blocks are found by searching for the marker that
 * closes them, after which the reader is set behind that marker. Fields are filled as they are
 * read, so after a failure the content holds whatever came before the bad part.
 */
#include "certs/notarization_request_reader.h"

#include <cstring>

namespace {

const char kStart[] = "-----Quorvane: Request for Digital Certificate-----";
const char kIdentity[] = "-----Identity information to be notarized-----";
const char kPublicKey[] = "-----Public Key information-----";
const char kKeyLine[] = "Public key:";
const char kExtra[] = "-----Extra information NOT to include in certificate-----";
const char kSigned[] = "-----Signed Above-----";
const char kEnd[] = "-----End of Request for Digital Certificate-----";

// Reads the request line by line; every line must end in CR LF.
class LineReader {
  public:
    explicit LineReader(const std::string& text) : text_(text) {}
    // The position moves on success only. A last line without CR LF is not delivered, and a lone
    // CR or LF stays part of the line.
    bool next(std::string& line) {
        if (at_ >= text_.size()) return false;
        size_t end = text_.find("\r\n", at_);
        if (end == std::string::npos) return false;
        line = text_.substr(at_, end - at_);
        at_ = end + 2;
        return true;
    }
    // The line is used up even when the prefix does not match; callers give up at the first
    // mismatch, so nothing has to be put back.
    bool nextWithPrefix(const char* prefix, std::string& rest) {
        std::string line;
        if (!next(line) || line.compare(0, std::strlen(prefix), prefix) != 0) return false;
        rest = line.substr(std::strlen(prefix));
        return true;
    }
    bool nextIs(const char* expected) {
        std::string line;
        return next(line) && line == expected;
    }
    size_t position() const { return at_; }
    void seek(size_t at) { at_ = at; }

  private:
    // Held by reference: the text must outlive the reader and stay unchanged.
    const std::string& text_;
    size_t at_ = 0;
};

// Lower-case digits are refused, as the writer produces upper-case ones.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Eight upper-case hexadecimal digits.
bool readWord(const std::string& text, uint32_t& word) {
    if (text.size() != 8) return false;
    word = 0;
    for (char c : text) {
        int v = hexValue(c);
        if (v < 0) return false;
        // Exactly eight digits cannot overflow 32 bits. "0000001F" ends as 1 * 16 + 15 = 31.
        word = word * 16 + static_cast<uint32_t>(v);
    }
    return true;
}

// Four lines of eight words, one blank between words.
bool readWordLines(LineReader& lines, uint32_t words[32]) {
    for (int row = 0; row < 4; ++row) {
        std::string line;
        // 71 characters: eight words of eight digits and seven blanks. Word i starts at i * 9 with
        // its blank just before it, so word 1 is at 9 and its blank at 8.
        if (!lines.next(line) || line.size() != 8 * 9 - 1) return false;
        for (int i = 0; i < 8; ++i) {
            if (i > 0 && line[i * 9 - 1] != ' ') return false;
            if (!readWord(line.substr(i * 9, 8), words[row * 8 + i])) return false;
        }
    }
    return true;
}

// Undoes the line the writer puts after the modulus: words at 0, 9, 18 and 27, the blanks between
// them at 8, 17 and 26. The outputs are set only when all four words are readable.
bool readCheckLine(LineReader& lines, int32_t validity[2], uint8_t check[8]) {
    std::string line;
    // "XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX"
    if (!lines.next(line) || line.size() != 35 || line[8] != ' ' || line[17] != ' ' ||
        line[26] != ' ') {
        return false;
    }
    uint32_t from = 0, to = 0, high = 0, low = 0;
    if (!readWord(line.substr(0, 8), from) || !readWord(line.substr(9, 8), to) ||
        !readWord(line.substr(18, 8), high) || !readWord(line.substr(27, 8), low)) {
        return false;
    }
    validity[0] = static_cast<int32_t>(from);
    validity[1] = static_cast<int32_t>(to);
    for (int i = 0; i < 4; ++i) {
        // The highest byte comes first: 01020304 in the third word gives check[0] = 1 (shift 24)
        // to check[3] = 4 (shift 0).
        check[i] = static_cast<uint8_t>(high >> (24 - 8 * i));
        check[4 + i] = static_cast<uint8_t>(low >> (24 - 8 * i));
    }
    return true;
}

// The number of lines of text that are exactly marker.
int countLines(const std::string& text, const char* marker) {
    const std::string line = std::string(marker) + "\r\n";
    // The first line has no CR LF in front of it, so the search below cannot find it and it is
    // tested separately.
    int n = text.compare(0, line.size(), line) == 0 ? 1 : 0;
    const std::string inner = "\r\n" + line;
    // Going on at + 2 skips just the leading CR LF. The one that ends this line can then also lead
    // the next, so two equal marker lines in a row count as two.
    for (size_t at = text.find(inner); at != std::string::npos; at = text.find(inner, at + 2)) ++n;
    return n;
}

// The lines from the reader's position up to the line marker, as one block without the final
// CR LF; false when the marker does not follow.
bool readBlockUntil(const std::string& text, LineReader& lines, const char* marker,
                    std::string& block) {
    const size_t from = lines.position();
    const std::string line = std::string("\r\n") + marker + "\r\n";
    // Starts two characters early so that the CR LF of the line already read can serve as the one
    // before the marker. With from = 100 and the marker right there, at is 98 and the block is
    // empty.
    size_t at = text.find(line, from >= 2 ? from - 2 : 0);
    if (at == std::string::npos || at + 2 < from) return false;
    // The CR LF dropped here is the one the writer adds after the text: "A" CR LF is written with
    // a second CR LF and comes back as "A" CR LF.
    block = at >= from ? text.substr(from, at - from) : std::string();
    lines.seek(at + line.size());
    return true;
}

}  // namespace

int readNotarizationRequest(const std::string& text, NotarizationRequestContent& c) {
    c = NotarizationRequestContent{};
    const std::string start = std::string(kStart) + "\r\n";
    if (text.compare(0, start.size(), start) != 0) return kRequestNoStart;
    for (const char* marker : {kStart, kIdentity, kPublicKey, kKeyLine, kExtra, kSigned, kEnd}) {
        // A marker line inside a free text makes the count 2 and is refused here, before it could
        // shift a section boundary.
        if (countLines(text, marker) != 1) return kRequestMarkers;
    }
    LineReader lines(text);
    std::string ignored;
    // The start line has been compared already and is just passed over.
    lines.next(ignored);
    if (!lines.nextWithPrefix("Date: ", c.dateText) ||
        !lines.nextWithPrefix("Submit to: ", c.notaryName) ||
        !lines.nextWithPrefix("Email Address: ", c.notaryMailbox) ||
        !lines.nextWithPrefix("Requested by: ", c.requesterName) ||
        !lines.nextIs("Please send certificate by Email to:") || !lines.next(c.certificateEmail) ||
        !lines.nextIs(kIdentity) || !lines.nextWithPrefix("Name:", c.certifiedName)) {
        return kRequestBadLine;
    }
    std::string other;
    // If the marker stands earlier in the text than this point, the search finds nothing and the
    // wrong order is reported as a marker error.
    if (!readBlockUntil(text, lines, kPublicKey, other)) return kRequestMarkers;
    c.otherInformation = other;
    if (!lines.nextWithPrefix("ID=", c.signatureId) ||
        !lines.nextWithPrefix("Valid From: ", c.validFromText) ||
        !lines.nextWithPrefix("        To: ", c.validToText) || !lines.nextIs(kKeyLine)) {
        return kRequestBadLine;
    }
    if (!readWordLines(lines, c.modulus) || !readCheckLine(lines, c.validity, c.passPhraseCheck)) {
        return kRequestBadWords;
    }
    if (!lines.nextIs(kExtra)) return kRequestMarkers;
    std::string extra;
    if (!readBlockUntil(text, lines, kSigned, extra)) return kRequestMarkers;
    c.extraInformation = extra;
    // Must be taken before the signature words are read: the position is now just behind the CR LF
    // of the signed marker, which is where the writer's signed text ended.
    c.signedText = text.substr(0, lines.position());
    if (!readWordLines(lines, c.signature)) return kRequestBadWords;
    if (!lines.nextIs(kEnd)) return kRequestMarkers;
    if (lines.position() != text.size()) return kRequestTrailingText;
    return kRequestReadOk;
}
