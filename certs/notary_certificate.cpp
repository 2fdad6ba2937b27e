/*
 * Turns a certificate block into a record and checks the notary's signature on it.
 * parseCertificate moves through the text from section to section, searching forward from what it
 * has read, so the sections must come in their fixed order. Verification comes last because it
 * needs the notary key, the signed text and the signature words together. The issue date and the
 * serial number come out of that verification, not out of readable lines, and
 * expandCertificateStatement can put them into the statement afterwards.
 */
#include "certs/notary_certificate.h"

#include "certs/certificate_block.h"
#include "crypto/signature_scheme.h"
#include "keystore/signature_id.h"
#include "platform/time_text.h"
#include "platform/system_info.h"

namespace {

constexpr std::string_view kIssuedBy = "Issued by:";
constexpr std::string_view kIssuedTo = "Issued to:";
constexpr std::string_view kEndCertificateText = "-----End Certificate Text-----";
constexpr std::string_view kPublicKeyNotarized = "-----Public Key Notarized-----";
constexpr std::string_view kNotaryPublicKey = "-----Notary Public Key-----";
constexpr std::string_view kSignedAbove = "-----Signed Above-----";
constexpr size_t kNone = std::string::npos;

// The start of the line after the one holding pos: the first CR or LF ends it, and a CR LF or
// LF CR pair counts as one line end.
size_t nextLine(const std::string& text, size_t pos) {
    // Two equal characters are two line ends: in "A" LF LF "B" the next line starts at 2 and is
    // empty. When the line end is the last thing in the text the result is text.size(), which is
    // still a valid start for a search.
    size_t end = text.find_first_of("\r\n", pos);
    if (end == kNone) return kNone;
    if (end + 1 < text.size() && (text[end + 1] == '\r' || text[end + 1] == '\n') &&
        text[end + 1] != text[end]) {
        return end + 2;
    }
    return end + 1;
}

std::string restOfLine(const std::string& text, size_t pos) {
    size_t end = text.find_first_of("\r\n", pos);
    // Without a line end the rest of the text is taken. Blanks at either end of the line are kept.
    return text.substr(pos, end == kNone ? kNone : end - pos);
}

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a hexadecimal word after any white space; end is set after its last digit. A word that
// does not fit 32 bits is unreadable.
bool readWord(const std::string& text, size_t pos, uint32_t& value, size_t& end) {
    while (pos < text.size() && isWhiteSpace(text[pos])) ++pos;
    uint64_t v = 0;
    size_t digits = 0;
    for (; pos < text.size() && hexDigit(text[pos]) >= 0; ++pos, ++digits) {
        v = v * 16 + static_cast<uint64_t>(hexDigit(text[pos]));
        // Tested after each digit, so the 64-bit value cannot overflow. The limit is on the value
        // and not on the number of digits: "000000001" reads as 1, "100000000" is refused.
        if (v > 0xFFFFFFFFu) return false;
    }
    // On failure value and end keep what they held.
    if (digits == 0) return false;
    value = static_cast<uint32_t>(v);
    end = pos;
    return true;
}

// 32 words, eight to a line. After a word the reader moves past the next blank (words 1 to 7 of a
// line) or the next line feed (word 8), searching from where the word was looked for: the layout
// is fixed, so a blank in front of a line's first word makes that word be read twice.
int readWordGroup(const std::string& text, size_t& pos, uint32_t words[32], int unreadable,
                  bool needLineAfter) {
    for (int i = 0; i < 32; ++i) {
        size_t end = 0;
        if (!readWord(text, pos, words[i], end)) return unreadable;
        // The last word of a signature may end the text, so no line feed is asked for and pos
        // stays at that word.
        if (i == 31 && !needLineAfter) return 0;
        if (i % 8 == 7) {
            // Whatever stands between the eighth word and the line feed is skipped. The search
            // wants a line feed, so rows ended by CR alone give kCertificateNoLineEnd, although
            // nextLine accepts such lines.
            size_t lf = text.find('\n', pos);
            if (lf == kNone) return kCertificateNoLineEnd;
            pos = lf + 1;
        } else {
            size_t blank = text.find(' ', pos);
            if (blank == kNone) return unreadable;
            pos = blank + 1;
        }
    }
    return 0;
}

// Validity words, separated by any white space.
bool readValidity(const std::string& text, size_t& pos, int32_t* values, int count) {
    for (int i = 0; i < count; ++i) {
        uint32_t v = 0;
        // pos goes in by value and comes back through end, so the next word is looked for right
        // behind the last digit of this one.
        if (!readWord(text, pos, v, pos)) return false;
        values[i] = static_cast<int32_t>(v);
    }
    return true;
}

std::string idOf(const uint32_t modulus[32], int32_t from, int32_t to) {
    // The ID is computed from the modulus together with the validity period, so both must have
    // been read before.
    const int32_t validity[2] = {from, to};
    char id[kSignatureIdLength + 1];
    signatureIdOf(modulus, validity, id);
    return id;
}

}  // namespace

int parseCertificate(const std::string& text, NotaryCertificate& record) {
    return parseCertificate(text, record, platform::nowSeconds());
}

// The record is not cleared first: after an early return, the fields not reached yet keep what the
// caller had in them.
int parseCertificate(const std::string& text, NotaryCertificate& record, int64_t now) {
    const std::string marker = kCertificateStartMarker;
    size_t start = text.find(marker);
    if (start == kNone) return kCertificateNoStart;
    // Both version searches run over the whole text. Version -1 is no error here; it is read with
    // the layout of version 1, with an end marker after the statement and four validity words.
    if (text.find(marker + "V.") == kNone) {
        record.version = 0;
    } else {
        record.version = text.find(marker + "V.1.0") != kNone ? 1 : -1;
    }

    size_t pos = nextLine(text, start);
    if (pos == kNone) return kCertificateNoLineEnd;
    // The label may stand on any later line, not just the next one. What follows the colon is
    // taken unchanged, so a blank after it becomes part of the name.
    size_t at = text.find(kIssuedBy, pos);
    if (at == kNone) return kCertificateNoNames;
    record.issuedBy = restOfLine(text, at + kIssuedBy.size());
    pos = nextLine(text, at);
    if (pos == kNone) return kCertificateNoLineEnd;
    at = text.find(kIssuedTo, pos);
    if (at == kNone) return kCertificateNoNames;
    record.issuedTo = restOfLine(text, at + kIssuedTo.size());
    pos = nextLine(text, at);
    if (pos == kNone) return kCertificateNoLineEnd;

    // Version 0 has no marker of its own after the statement, so there the statement runs up to
    // the public key marker. Its line ends are kept.
    size_t statementEnd =
        text.find(record.version == 0 ? kPublicKeyNotarized : kEndCertificateText, pos);
    if (statementEnd == kNone) return kCertificateMarkerMissing;
    record.statement = text.substr(pos, statementEnd - pos);

    at = text.find(kPublicKeyNotarized, pos);
    if (at == kNone) return kCertificateMarkerMissing;
    pos = nextLine(text, at);
    if (pos == kNone) return kCertificateNoLineEnd;
    int r = readWordGroup(text, pos, record.keyModulus, kCertificateBadKeyWord, true);
    if (r != 0) return r;
    size_t validityStart = pos;
    int32_t validity[4] = {};
    // The order is key from, key to, certificate from, certificate to; version 0 has the first two
    // only, and the certificate then takes over the key's period.
    if (!readValidity(text, pos, validity, record.version == 0 ? 2 : 4)) {
        return kCertificateBadKeyWord;
    }
    record.keyValidFrom = validity[0];
    record.keyValidTo = validity[1];
    record.certValidFrom = record.version == 0 ? validity[0] : validity[2];
    record.certValidTo = record.version == 0 ? validity[1] : validity[3];

    at = text.find(kNotaryPublicKey, validityStart);
    if (at == kNone) return kCertificateMarkerMissing;
    pos = nextLine(text, at);
    if (pos == kNone) return kCertificateNoLineEnd;
    r = readWordGroup(text, pos, record.notaryModulus, kCertificateBadKeyWord, true);
    if (r != 0) return r;
    validityStart = pos;
    int32_t notaryValidity[2] = {};
    if (!readValidity(text, pos, notaryValidity, 2)) return kCertificateBadKeyWord;
    record.notaryValidFrom = notaryValidity[0];
    record.notaryValidTo = notaryValidity[1];

    at = text.find(kSignedAbove, validityStart);
    if (at == kNone) return kCertificateMarkerMissing;
    pos = nextLine(text, at);
    if (pos == kNone) return kCertificateNoLineEnd;
    // Cut from the start marker, leaving out anything before it, through the end of the signed
    // line. It has to be done before readWordGroup moves pos into the signature.
    const std::string signedText = text.substr(start, pos - start);
    uint32_t signature[32] = {};
    r = readWordGroup(text, pos, signature, kCertificateBadSignatureWord, false);
    if (r != 0) return r;

    // Computed before verification, so that a certificate with a bad signature can still be
    // reported with both IDs.
    record.keyId = idOf(record.keyModulus, record.keyValidFrom, record.keyValidTo);
    record.notaryId = idOf(record.notaryModulus, record.notaryValidFrom, record.notaryValidTo);

    uint32_t issueDate = 0, serial = 0;
    int verified = verifyText(record.notaryModulus, notaryValidity, signature, signedText.c_str(),
                              issueDate, serial, now);
    // Negative results become one code; the others are passed on to the caller, since an expired
    // or not yet valid notary key does not by itself make the certificate unusable. The date and
    // serial number are stored only past this point.
    if (verified < 0) return kCertificateBadSignature;
    record.issueDate = static_cast<int32_t>(issueDate);
    record.serialNumber = serial;
    return verified;
}

std::string expandCertificateStatement(const NotaryCertificate& record) {
    struct Tag {
        std::string_view name;
        std::string value;
    };
    const Tag tags[] = {
        {"<SERIALNUM>", std::to_string(record.serialNumber)},
        {"<ISSUEDATE>", formatUtcTime(record.issueDate)},
        {"<SIGNATUREID>", record.keyId},
        {"<VALIDFROM>", formatUtcTime(record.keyValidFrom)},
        {"<VALIDTO>", formatUtcTime(record.keyValidTo)},
    };
    const size_t limit = kCertificateBufferSize - 1;
    std::string out;
    std::string_view rest = record.statement;
    // Only the remaining statement is examined for tags, so inserted values are not expanded
    // again. With serial number 7, "No <SERIALNUM>." becomes "No 7."; an unknown tag is copied
    // character by character.
    while (!rest.empty() && out.size() < limit) {
        bool replaced = false;
        for (const Tag& tag : tags) {
            if (startsWith(rest, tag.name)) {
                out += tag.value;
                rest.remove_prefix(tag.name.size());
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out += rest.front();
            rest.remove_prefix(1);
        }
    }
    // The loop tests the length before each step, and a tag's value can be longer than the space
    // left, so the excess is cut off here.
    if (out.size() > limit) out.resize(limit);
    return out;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}
