/*
 * Reads a certificate list from disk and decides whether it is acceptable as a whole. Blocks are
 * cut out one at a time, parsed against a single moment and collected until the end or the first
 * failure. The notarization test builds on that reading.
 */
#include "certs/certificate_list.h"

#include <cstdio>

#include "certs/certificate_block.h"
#include "platform/files.h"
#include "platform/system_info.h"

std::string certificateListPathFor(const std::string& keyFilePath) {
    // With two characters, size() - 3 would wrap around and substr would keep the whole path.
    if (keyFilePath.size() < 3) return "cel";
    return keyFilePath.substr(0, keyFilePath.size() - 3) + "cel";
}

int readCertificateList(const std::string& path, std::vector<NotaryCertificate>& certificates) {
    return readCertificateList(path, certificates, platform::nowSeconds());
}

int readCertificateList(const std::string& path, std::vector<NotaryCertificate>& certificates,
                        int64_t now) {
    if (!platform::fileExists(path)) return kListMissing;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return kListCannotOpen;
    int result = kListUsable;
    std::string block;
    for (;;) {
        int read = readCertificateBlock(file, block);
        if (read == kBlockNoMore) break;
        if (read != kBlockRead) {
            result = kListUnreadable;
            break;
        }
        NotaryCertificate record;
        if (!certificateUsable(parseCertificate(block, record, now))) {
            result = kListInvalidEntry;
            break;
        }
        // Records read before a failing block stay in the vector, so check the result before using
        // them.
        certificates.push_back(std::move(record));
    }
    std::fclose(file);
    return result;
}

bool certificateListNotarizes(const std::string& path) {
    std::vector<NotaryCertificate> certificates;
    // An empty file reads as usable, hence the second condition.
    return readCertificateList(path, certificates) == kListUsable && !certificates.empty();
}
