/*
 * Reads lists of signature IDs into a TrustedList and decides from such a list whether a checked
 * signature is trusted. A stdio file and a text in memory both feed readLines byte by byte; it
 * cuts the bytes into lines, and addEntry files each one under signers or notaries or builds a
 * notary key. Lines are upper-cased before they are examined, so prefixes, IDs and hexadecimal
 * digits may be written in either case. Entries are appended to the caller's list, and those read
 * before a bad line stay in it.
 */
#include "verify/trusted_list.h"

#include <algorithm>

#include "keystore/signature_id.h"

namespace {

// XXXX-XXXX-XXXXX--XXXX-XXXX-XXXXX
bool looksLikeSignatureId(const std::string& id) {
    if (id.size() != static_cast<size_t>(kSignatureIdLength)) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        // Positions 15 and 16 are the double dash in the middle. The comparison below refuses a
        // missing dash as well as one in the wrong place.
        const bool dash = i == 4 || i == 9 || i == 15 || i == 16 || i == 21 || i == 26;
        const char c = id[i];
        if (dash != (c == '-')) return false;
        if (!dash && !((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char ch) {
        return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
    });
    return text;
}

bool hexWord(const std::string& word, uint32_t& value) {
    // Eight digits just fill 32 bits and the characters are checked first, so stoul can neither
    // throw nor overflow. Lower-case digits fail here, which is why addEntry upper-cases the line
    // beforehand.
    if (word.empty() || word.size() > 8 ||
        word.find_first_not_of("0123456789ABCDEF") != std::string::npos)
        return false;
    value = static_cast<uint32_t>(std::stoul(word, nullptr, 16));
    return true;
}

bool addNotaryKey(const std::string& words, TrustedList& list) {
    NotaryKey key;
    uint32_t values[34];
    size_t pos = 0, n = 0;
    // Runs one round past the 34 words so that a 35th is noticed; n == 34 is tested before
    // hexWord, so nothing is written beyond values.
    for (; n < 35; ++n) {
        const size_t start = words.find_first_not_of(" \t", pos);
        if (start == std::string::npos) break;
        pos = std::min(words.find_first_of(" \t", start), words.size());
        if (n == 34 || !hexWord(words.substr(start, pos - start), values[n])) return false;
    }
    if (n != 34) return false;
    std::copy(values, values + 32, key.modulus);
    key.validity[0] = static_cast<int32_t>(values[32]);
    key.validity[1] = static_cast<int32_t>(values[33]);
    char id[kSignatureIdLength + 1];
    // The ID is computed from the key rather than read from the line, so the two cannot disagree.
    signatureIdOf(key.modulus, key.validity, id);
    key.id = id;
    list.notaries.push_back(key.id);
    list.notaryKeys.push_back(key);
    return true;
}

// One entry, comments and surrounding blanks gone; false when it is not one.
bool addEntry(std::string line, TrustedList& list) {
    line = line.substr(0, line.find('#'));
    const size_t first = line.find_first_not_of(" \t\r");
    // A blank line or a pure comment counts as success and adds nothing.
    if (first == std::string::npos) return true;
    line = upper(line.substr(first, line.find_last_not_of(" \t\r") - first + 1));
    if (line.compare(0, 11, "NOTARY-KEY:") == 0) return addNotaryKey(line.substr(11), list);
    std::vector<std::string>* into = &list.signers;
    if (line.compare(0, 7, "NOTARY:") == 0 || line.compare(0, 7, "SIGNER:") == 0) {
        if (line[0] == 'N') into = &list.notaries;
        // A prefix with nothing behind it leaves an empty line, which the ID check then refuses.
        line.erase(0, line.find_first_not_of(" \t", 7) == std::string::npos
                          ? line.size()
                          : line.find_first_not_of(" \t", 7));
    }
    if (!looksLikeSignatureId(line)) return false;
    into->push_back(line);
    return true;
}

}  // namespace

namespace {

// The lines that next gives (a byte, or EOF at the end), each entry added to list.
template <typename NextByte>
int readLines(NextByte next, TrustedList& list, int& badLine) {
    std::string line;
    int number = 0;
    for (int c = 0; c != EOF;) {
        line.clear();
        bool tooLong = false;
        while ((c = next()) != EOF && c != '\n') {
            // A line of exactly 4096 bytes still passes; one more byte before the newline makes it
            // too long.
            if (line.size() == kTrustedListMaxLine) {
                tooLong = true;
                break;
            }
            line.push_back(static_cast<char>(c));
        }
        // A newline at the very end starts no further line, while a last line without a newline is
        // still read.
        if (c == EOF && line.empty()) break;
        ++number;
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        if (tooLong || !addEntry(line, list)) {
            badLine = number;
            return kTrustedListBadLine;
        }
    }
    return kTrustedListRead;
}

}  // namespace

int readTrustedList(std::FILE* file, TrustedList& list, int& badLine) {
    const int result = readLines([file] { return std::fgetc(file); }, list, badLine);
    // fgetc returns EOF for a read error too, so a list cut short by one must not pass as
    // completely read.
    return result == kTrustedListRead && std::ferror(file) ? kTrustedListCannotOpen : result;
}

int readTrustedListText(const std::string& text, TrustedList& list, int& badLine) {
    size_t at = 0;
    // Without the cast to unsigned char, a byte 0xFF could come out as -1 and be taken for the end
    // of the text.
    return readLines(
        [&] { return at < text.size() ? static_cast<unsigned char>(text[at++]) : EOF; }, list,
        badLine);
}

int readTrustedList(const std::string& path, TrustedList& list, int& badLine) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return kTrustedListCannotOpen;
    const int result = readTrustedList(file, list, badLine);
    std::fclose(file);
    return result;
}

bool signatureTrusted(const VerifyReport& report, const TrustedList& list) {
    auto listed = [](const std::vector<std::string>& ids, const std::string& id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    if (listed(list.signers, report.signatureId) || listed(list.notaries, report.signatureId))
        return true;
    for (size_t i = 0; i < report.notaries.size(); ++i) {
        if (report.notaryCounts(i) && listed(list.notaries, report.notaries[i].notaryId))
            return true;
    }
    return false;
}
