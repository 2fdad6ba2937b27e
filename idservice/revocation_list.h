// The signed list of revoked signature IDs that a verifier holding the notary's public key checks
// offline. It is laid out as a certificate is: the signed text runs through "-----Signed
// Above-----" CR LF, then four lines of eight signature words (signText, the issue time as word A
// and the number of IDs as word B) and an end line. One line a revoked ID: the ID, a blank, the
// revocation time in seconds since 1970.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "crypto/signature_key.h"
#include "idservice/entry_store.h"

class RevocationList {
  public:
    RevocationList(const SignatureKey& notaryKey, std::string notaryName);
    ~RevocationList();

    // The list for ids, signed anew only when ids differ from the last list made; false when the
    // key cannot sign.
    bool current(const std::vector<RevokedId>& ids, int64_t now, std::string& text);

  private:
    SignatureKey key_;
    std::string notaryName_;
    std::mutex mutex_;
    std::vector<std::pair<std::string, int64_t>> lastIds_;
    std::string lastText_;
};
