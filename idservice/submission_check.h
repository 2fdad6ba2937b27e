// The checks a notary makes on every submission before the directory acts on it.
#pragma once

#include <cstdint>
#include <string>

#include "certs/notarization_request_reader.h"
#include "idserver/id_entry_reader.h"
#include "idservice/directory_policy.h"

struct CheckedSubmission {
    IdAction action = IdAction::Add;
    NotarizationRequestContent request;
    std::string requestText;  // as sent, kept for the certificate
    IdEntryRecord record;
    int64_t date = 0;    // the signed time of writing
    std::string digest;  // MD5 of the request text in hex, to know a retry
};

struct CheckOutcome {
    int status = 200;    // 200 passed, 400 unreadable, 403 does not verify
    std::string reason;  // for the person who sent it
};

// Reads the form body and the request in it and checks it at now (seconds since 1970): the
// markers and fixed lines; the signature over lines 1 to 20 with the key it carries; the signed
// time and the all-ones word; the ID of that key; the key valid now; the addressed notary; the ID
// entry record with the form's action; one contact address without line breaks.
CheckOutcome checkSubmission(const std::string& body, const DirectoryPolicy& policy, int64_t now,
                             CheckedSubmission& out);
