/*
 * Reads a signed list of revoked IDs, checks its signature against the given notary keys and
 * applies a revocation to a verify report. readRevocationList bounds and loads the file, then
 * parseRevocationList splits it at the marker line, and only text that verified reaches
 * readEntries. The caller looks up an ID with revocationTime and passes the time to
 * applyRevocation, which the directory lookup uses as well.
 */
#include "verify/revocation_list.h"

#include <cstdio>
#include <sstream>

#include "crypto/signature_scheme.h"
#include "keystore/signature_id.h"
#include "platform/time_text.h"
#include "platform/files.h"

namespace {

constexpr char kSignedAbove[] = "-----Signed Above-----";

// Dashes must stand at exactly these positions, two of them side by side at 15 and 16, and
// capitals or digits everywhere else.
bool isIdText(const std::string& id) {
    if (id.size() != static_cast<size_t>(kSignatureIdLength)) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        const bool dash = i == 4 || i == 9 || i == 15 || i == 16 || i == 21 || i == 26;
        const char c = id[i];
        if (dash != (c == '-')) return false;
        if (!dash && !((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// "ID seconds" lines of the signed text.
void readEntries(const std::string& text, RevocationList& list) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t blank = line.find_first_of(" \t");
        // Lines that do not start with an ID and a blank are the list's own prose and are passed
        // over, not treated as errors.
        if (blank == std::string::npos || !isIdText(line.substr(0, blank))) continue;
        const size_t digits = line.find_first_not_of(" \t", blank);
        if (digits == std::string::npos) continue;
        const std::string number = line.substr(digits, line.find_last_not_of(" \t") - digits + 1);
        // Eleven digits at most keeps std::stoll from overflowing; with no sign allowed, a time
        // read here cannot be negative.
        if (number.empty() || number.size() > 11 ||
            number.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        list.revoked.emplace_back(line.substr(0, blank), std::stoll(number));
    }
}

}  // namespace

int parseRevocationList(const std::string& text, const std::vector<NotaryKey>& keys, int64_t now,
                        RevocationList& list) {
    list = RevocationList{};
    // The marker must begin a line, and its line end belongs to the signed text.
    size_t marker = text.find(kSignedAbove);
    // A marker in the middle of a line is passed over and the search resumes one character further
    // on.
    while (marker != std::string::npos && marker > 0 && text[marker - 1] != '\n')
        marker = text.find(kSignedAbove, marker + 1);
    if (marker == std::string::npos) return kRevocationListMalformed;
    size_t signedEnd = text.find('\n', marker);
    if (signedEnd == std::string::npos) return kRevocationListMalformed;
    ++signedEnd;
    uint32_t signature[32];
    // Enough for 32 words of eight digits with two characters of spacing each, plus 64 spare; the
    // rest of the file is not copied.
    std::istringstream words(text.substr(signedEnd, 32 * 10 + 64));
    for (uint32_t& w : signature) {
        std::string word;
        // Eight hex digits at most fit a uint32_t, so std::stoul cannot throw here.
        if (!(words >> word) || word.size() > 8 ||
            word.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
            return kRevocationListMalformed;
        }
        w = static_cast<uint32_t>(std::stoul(word, nullptr, 16));
    }
    const std::string signedText = text.substr(0, signedEnd);
    // verifyText gets a C string, which ends at the first NUL. Without this check, entries after a
    // NUL would be read below although the signature did not cover them.
    if (signedText.find('\0') != std::string::npos) return kRevocationListMalformed;
    // The first key that verifies the text wins, and its ID is recorded as the signer. The list
    // stays empty until then.
    for (const NotaryKey& key : keys) {
        uint32_t a = 0, b = 0;
        if (verifyText(key.modulus, key.validity, signature, signedText.c_str(), a, b, now) < 0)
            continue;
        list.notaryId = key.id;
        list.issued = static_cast<int32_t>(a);
        readEntries(signedText, list);
        return kRevocationListRead;
    }
    return kRevocationListNotVerified;
}

int readRevocationList(const std::string& path, const std::vector<NotaryKey>& keys, int64_t now,
                       RevocationList& list) {
    uint64_t size = 0;
    if (!platform::getFileSize(path, size)) return kRevocationListCannotOpen;
    if (size > static_cast<uint64_t>(kRevocationListMaxBytes)) return kRevocationListTooLarge;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return kRevocationListCannotOpen;
    std::string text(static_cast<size_t>(size), '\0');
    const size_t n = std::fread(text.data(), 1, text.size(), file);
    // A byte beyond the size measured above means the file grew in the meantime; it is refused
    // rather than read in part.
    const bool more = std::fgetc(file) != EOF;
    std::fclose(file);
    if (more) return kRevocationListTooLarge;
    text.resize(n);
    return parseRevocationList(text, keys, now, list);
}

const char* revocationListProblem(int result) {
    switch (result) {
        case kRevocationListCannotOpen: return "cannot be read";
        case kRevocationListTooLarge: return "is too large for a revocation list";
        case kRevocationListMalformed: return "is not a signed revocation list";
        case kRevocationListNotVerified:
            return "does not verify with the key of a trusted notary or the maker's notary";
        default: return "";
    }
}

// An ID may be listed more than once; the earliest time counts, whatever the order. Times of 500
// and 300 give 300.
int64_t revocationTime(const RevocationList& list, const std::string& id) {
    int64_t earliest = -1;
    for (const auto& [revokedId, at] : list.revoked) {
        if (revokedId == id && (earliest < 0 || at < earliest)) earliest = at;
    }
    return earliest;
}

// Only a Valid report is changed, so an earlier reason for failure is kept when a second source
// also names the ID.
void applyRevocation(VerifyReport& report, int64_t revokedAt, const std::string& source) {
    if (report.status != VerifyStatus::Valid || revokedAt < 0) return;
    const std::string when = formatUtcTime(static_cast<int32_t>(revokedAt));
    // Equal times count as revoked: with a time stamp of 1000, a revocation at 1000 makes the
    // signature invalid, and one at 1001 only adds a note.
    if (revokedAt <= static_cast<int64_t>(report.timeStamp)) {
        report.status = VerifyStatus::Invalid;
        report.revoked = true;
        report.reason = "the signature ID was revoked on " + when +
                        ", before the file was signed (" + source + ")";
        return;
    }
    report.notes.push_back("the signature ID was revoked on " + when +
                           ", after the file was signed (" + source + ")");
}
