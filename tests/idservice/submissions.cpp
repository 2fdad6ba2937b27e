/*
 * Builds the form bodies that directory tests submit, from a key and a set of entry fields.
 * formBody runs the whole path: requestText makes the notarization request, then formBodyOfRequest
 * encodes it and puts the action in front. codeFor turns the two mailed numbers into the code that
 * a later CONFIRM must carry.
 */
#include "tests/idservice/submissions.h"

#include "certs/notarization_request.h"
#include "crypto/pass_phrase.h"
#include "keystore/signature_id.h"

namespace idtest {

IdEntryFields sampleFields(const std::string& owner) {
    IdEntryFields f;
    f.ownerName = owner;
    f.address = "1 Main Street\r\nOslo";
    f.phone = "+47 1234";
    f.email = "ann@example.com";
    f.webPage = "https://ann.example.com/";
    f.signedFiles = "https://ann.example.com/tool.zip\r\nhttps://ann.example.com/setup.exe";
    f.contactName = "Ann";
    f.contactEmail = "contact@example.com";
    f.comments = "none";
    return f;
}

std::string signatureIdOfKey(const SignatureKey& key) {
    const int32_t validity[2] = {key.validFrom, key.validTo};
    // One more than the id's length, for the zero that ends the string.
    char id[kSignatureIdLength + 1];
    signatureIdOf(key.modulus, validity, id);
    return id;
}

std::string requestText(const SignatureKey& key, const SubmissionParts& p) {
    NotarizationRequestTexts texts;
    texts.notaryName = p.notaryName;
    texts.notaryMailbox = p.notaryMailbox;
    texts.requesterName = p.fields.ownerName;
    texts.certificateEmail = p.fields.contactEmail;
    texts.certifiedName = p.fields.ownerName;
    texts.otherInformation = idEntryOtherInformation(p.fields);
    texts.extraInformation = idEntryRecord(p.fields, p.action, p.code);
    uint8_t des[8], check[8];
    passPhraseKey("secret", des, check);
    std::string request;
    buildNotarizationRequest(key, signatureIdOfKey(key).c_str(), p.date, texts, check, request);
    return request;
}

// The action is separate from the request, so a test can make the two disagree.
std::string formBodyOfRequest(IdAction action, const std::string& request) {
    std::string encoded;
    formEncode(request, encoded);
    return submissionBody(action, encoded);
}

std::string formBody(const SignatureKey& key, const SubmissionParts& parts) {
    return formBodyOfRequest(parts.action, requestText(key, parts));
}

std::string codeFor(const std::string& id, const std::string& first, const std::string& second) {
    // Uses the default constant, so the code fits only a directory whose policy leaves
    // confirmConstant unchanged.
    DirectoryPolicy policy;
    return confirmationCode(policy.confirmConstant, id, first, second);
}

}  // namespace idtest
