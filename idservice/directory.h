// The directory's rules: what ADD, CONFIRM and REVOKE do to an entry, and the mail they send.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "crypto/signature_key.h"
#include "idservice/directory_policy.h"
#include "idservice/entry_store.h"
#include "idservice/mailer.h"

struct Reply {
    int status = 200;
    std::string text;      // for the person at the signer: what happened and what to do next
    std::string action;    // "ADD", "CONFIRM", "REVOKE" or "-" for the log
    std::string id = "-";  // the signature ID once known, for the log
};

// What an operator's approve or reject did: ok false with the reason in message.
struct OperatorResult {
    bool ok = false;
    std::string message;
};

class Directory {
  public:
    // notaryKey, when given, issues the certificates by policy.issue; it must outlive the
    // directory.
    Directory(EntryStore& store, Mailer& mailer, DirectoryPolicy policy,
              std::function<int64_t()> clock, const SignatureKey* notaryKey = nullptr);

    // Handles one form body as the signer posts it.
    Reply submit(const std::string& body);

    // The operator's decision on a certificate that waits under the review policy.
    OperatorResult approve(const std::string& id);
    OperatorResult reject(const std::string& id);

  private:
    // Mails an issued certificate not yet handed over; false when the mail was not accepted.
    bool mailCertificate(const std::string& id);

    EntryStore& store_;
    Mailer& mailer_;
    DirectoryPolicy policy_;
    std::function<int64_t()> clock_;
    const SignatureKey* notaryKey_;
};
