#include "verify/trusted_list.h"

#include <algorithm>
#include <cstdio>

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

}  // namespace

int readTrustedList(const std::string& path, std::vector<std::string>& ids, int& badLine) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return kTrustedListCannotOpen;
    int result = kTrustedListRead;
    std::string line;
    int number = 0;
    for (int c = 0; c != EOF && result == kTrustedListRead;) {
        line.clear();
        while ((c = std::fgetc(file)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
        if (c == EOF && line.empty()) break;
        ++number;
        line = line.substr(0, line.find('#'));
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
        std::transform(line.begin(), line.end(), line.begin(), [](char ch) {
            return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
        });
        if (!looksLikeSignatureId(line)) {
            badLine = number;
            result = kTrustedListBadLine;
        } else {
            ids.push_back(line);
        }
    }
    if (result == kTrustedListRead && std::ferror(file)) result = kTrustedListCannotOpen;
    std::fclose(file);
    return result;
}

bool signatureTrusted(const VerifyReport& report, const std::vector<std::string>& ids) {
    auto listed = [&ids](const std::string& id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    if (listed(report.signatureId)) return true;
    return std::any_of(report.notaries.begin(), report.notaries.end(),
                       [&](const NotaryCertificate& n) { return listed(n.notaryId); });
}
