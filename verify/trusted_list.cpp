#include "verify/trusted_list.h"

#include <algorithm>

#include "keystore/signature_id.h"

namespace {

// XXXX-XXXX-XXXXX--XXXX-XXXX-XXXXX
bool looksLikeSignatureId(const std::string& id) {
    if (id.size() != static_cast<size_t>(kSignatureIdLength)) return false;
    for (size_t i = 0; i < id.size(); ++i) {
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

// One entry, comments and surrounding blanks gone; false when it is not one.
bool addEntry(std::string line, TrustedList& list) {
    line = line.substr(0, line.find('#'));
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return true;
    line = upper(line.substr(first, line.find_last_not_of(" \t\r") - first + 1));
    std::vector<std::string>* into = &list.signers;
    if (line.compare(0, 7, "NOTARY:") == 0 || line.compare(0, 7, "SIGNER:") == 0) {
        if (line[0] == 'N') into = &list.notaries;
        line.erase(0, line.find_first_not_of(" \t", 7) == std::string::npos
                          ? line.size()
                          : line.find_first_not_of(" \t", 7));
    }
    if (!looksLikeSignatureId(line)) return false;
    into->push_back(line);
    return true;
}

}  // namespace

int readTrustedList(std::FILE* file, TrustedList& list, int& badLine) {
    std::string line;
    int number = 0;
    for (int c = 0; c != EOF;) {
        line.clear();
        bool tooLong = false;
        while ((c = std::fgetc(file)) != EOF && c != '\n') {
            if (line.size() == kTrustedListMaxLine) {
                tooLong = true;
                break;
            }
            line.push_back(static_cast<char>(c));
        }
        if (c == EOF && line.empty()) break;
        ++number;
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        if (tooLong || !addEntry(line, list)) {
            badLine = number;
            return kTrustedListBadLine;
        }
    }
    return std::ferror(file) ? kTrustedListCannotOpen : kTrustedListRead;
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
