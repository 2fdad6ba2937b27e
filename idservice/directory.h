// The directory's rules: what ADD, CONFIRM and REVOKE do to an entry, and the mail they send.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "idservice/directory_policy.h"
#include "idservice/entry_store.h"
#include "idservice/mailer.h"

struct Reply {
    int status = 200;
    std::string text;      // for the person at the signer: what happened and what to do next
    std::string action;    // "ADD", "CONFIRM", "REVOKE" or "-" for the log
    std::string id = "-";  // the signature ID once known, for the log
};

class Directory {
  public:
    Directory(EntryStore& store, Mailer& mailer, DirectoryPolicy policy,
              std::function<int64_t()> clock);

    // Handles one form body as the signer posts it.
    Reply submit(const std::string& body);

  private:
    EntryStore& store_;
    Mailer& mailer_;
    DirectoryPolicy policy_;
    std::function<int64_t()> clock_;
};
