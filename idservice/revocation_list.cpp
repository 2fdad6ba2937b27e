/*
 * Renders the revoked IDs as text, signs it with the notary's key and keeps the last result. A
 * call whose IDs and times match the kept list gets the same text back, with its old issue time; a
 * different list is built and signed anew. One mutex covers the comparison, the signing and the
 * kept copy.
 */
#include "idservice/revocation_list.h"

#include <cstdio>

#include "crypto/signature_scheme.h"
#include "crypto/wipe.h"
#include "platform/time_text.h"

RevocationList::RevocationList(const SignatureKey& notaryKey, std::string notaryName)
    : key_(notaryKey), notaryName_(std::move(notaryName)) {}

RevocationList::~RevocationList() { secureWipe(&key_, sizeof key_); }

bool RevocationList::current(const std::vector<RevokedId>& ids, int64_t now, std::string& text) {
    std::vector<std::pair<std::string, int64_t>> list;
    for (const RevokedId& r : ids) list.emplace_back(r.id, r.revokedAt);
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty list equals the initial lastIds_, so the text is tested too; otherwise a first call
    // with no revoked IDs would return an empty, unsigned text.
    if (!lastText_.empty() && list == lastIds_) {
        text = lastText_;
        return true;
    }
    std::string t = "-----Quorvane: Signature ID Revocation List-----\r\n";
    t += "Issued by: " + notaryName_ + "\r\n";
    t += "Issued: " + formatUtcTime(static_cast<int32_t>(now)) + "\r\n";
    t += "Revoked IDs: " + std::to_string(list.size()) + "\r\n";
    for (const auto& [id, at] : list) t += id + " " + std::to_string(at) + "\r\n";
    t += "-----Signed Above-----\r\n";
    uint32_t signature[32];
    if (signText(key_, t.c_str(), static_cast<uint32_t>(now), static_cast<uint32_t>(list.size()),
                 signature) != 0) {
        // The kept list and text stay as they were, so a later call tries to sign again.
        return false;
    }
    for (int i = 0; i < 32; ++i) {
        char word[10];
        std::snprintf(word, sizeof word, "%08lX", static_cast<unsigned long>(signature[i]));
        t += word;
        t += (i % 8 == 7) ? "\r\n" : " ";
    }
    t += "-----End of Signature ID Revocation List-----\r\n";
    lastIds_ = std::move(list);
    lastText_ = t;
    text = std::move(t);
    return true;
}
