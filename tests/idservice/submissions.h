// Real submissions as the windowed signer posts them, made with the project's own request builder
// and the test keys.
#pragma once

#include <string>

#include "crypto/signature_key.h"
#include "idserver/id_entry.h"
#include "idservice/directory_policy.h"

namespace idtest {

inline constexpr int32_t kNow = 1700000000;  // Nov 2023, inside the test keys' validity

struct SubmissionParts {
    IdAction action = IdAction::Add;
    IdEntryFields fields;
    std::string code;  // $Conf for a confirm
    int32_t date = kNow;
    std::string notaryName = kDefaultNotaryName;
    std::string notaryMailbox = kDefaultNotaryMailbox;
};

// Fields with every row filled, the contact address contact@example.com.
IdEntryFields sampleFields(const std::string& owner = "Ann Owner");

std::string signatureIdOfKey(const SignatureKey& key);

// The notarization request the dialog would send for parts, signed with key.
std::string requestText(const SignatureKey& key, const SubmissionParts& parts);
// The form body: "Action=%d&data=" CR LF and the encoded request.
std::string formBody(const SignatureKey& key, const SubmissionParts& parts);
std::string formBodyOfRequest(IdAction action, const std::string& request);

// The code the user's numbers make, with the default constant.
std::string codeFor(const std::string& id, const std::string& first, const std::string& second);

}  // namespace idtest
