/*
 * Decides whether a submitted form may go on to the directory. checkSubmission works inwards from
 * the form through the request, its signature, the key's ID and the addressed notary to the ID
 * entry, and the first failing check returns an HTTP status with a reason for the user. Status 400
 * stands for data that cannot be read or does not fit together, 403 for a signature, ID or notary
 * that is refused. out is complete only when all checks have passed.
 */
#include "idservice/submission_check.h"

#include <cstdio>

#include "crypto/md5.h"
#include "crypto/signature_scheme.h"
#include "idservice/mail_message.h"
#include "keystore/signature_id.h"
#include "platform/time_text.h"

namespace {

CheckOutcome refuse(int status, const std::string& reason) { return {status, reason}; }

const char* actionWord(IdAction action) {
    switch (action) {
        case IdAction::Add: return "Add/Update";
        case IdAction::Confirm: return "Confirm";
        case IdAction::Revoke: return "Revoke";
    }
    return "";
}

// Two digits a byte keep leading zeros, so byte 10 gives "0a" and the result has 32 lowercase
// digits.
std::string hexDigest(const std::string& text) {
    uint8_t digest[16];
    md5Digest(text.data(), text.size(), digest);
    std::string hex;
    for (uint8_t b : digest) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", b);
        hex += pair;
    }
    return hex;
}

}  // namespace

CheckOutcome checkSubmission(const std::string& body, const DirectoryPolicy& policy, int64_t now,
                             CheckedSubmission& out) {
    // Clears what an earlier call left. After a refusal out may be partly filled, so it counts
    // only on success.
    out = CheckedSubmission{};
    std::string text;
    switch (readSubmissionBody(body, out.action, text)) {
        case kBodyOk: break;
        case kBodyBadAction:
            return refuse(400,
                          "The submission names an action the Signature ID Server does not "
                          "know. Please submit again from Quorvane File Signer.");
        default:
            return refuse(400,
                          "The submission could not be read: it is not the form that "
                          "Quorvane File Signer sends. Please submit again from the signer.");
    }
    if (readNotarizationRequest(text, out.request) != kRequestReadOk) {
        return refuse(400,
                      "The data sent is not a readable request for a digital certificate. "
                      "Please submit again from Quorvane File Signer.");
    }
    out.requestText = text;
    const NotarizationRequestContent& r = out.request;
    uint32_t a = 0, b = 0;
    // Fills a and b with the two words signed along with the text; a is the signing time, compared
    // with the printed date below.
    int verified = verifyText(r.modulus, r.validity, r.signature, r.signedText.c_str(), a, b, now);
    if (verified == kTextSignatureExpired) {
        return refuse(403,
                      "The signature of this request has expired, so it cannot be listed, "
                      "confirmed or revoked any more.");
    }
    if (verified == kTextSignatureNotYetValid) {
        return refuse(403,
                      "The signature of this request is not valid yet. Please check the "
                      "clock of your computer and submit again once the signature is valid.");
    }
    // A signature with another word b is refused even if it verifies, such as that of a revocation
    // list, where b is the number of IDs.
    if (verified != kTextSignatureValid || b != 0xFFFFFFFFu ||
        r.dateText != formatUtcTime(static_cast<int32_t>(a))) {
        return refuse(403,
                      "The request does not verify with the key it carries: it was changed "
                      "after it was signed. Please submit again from Quorvane File Signer.");
    }
    char id[kSignatureIdLength + 1];
    signatureIdOf(r.modulus, r.validity, id);
    // The ID and both dates are worked out again from the key and its validity, so the readable
    // lines cannot differ from the key that signed.
    if (r.signatureId != id || r.validFromText != formatUtcTime(r.validity[0]) ||
        r.validToText != formatUtcTime(r.validity[1])) {
        return refuse(403,
                      "The signature ID of the request does not belong to the key it "
                      "carries. Please submit again from Quorvane File Signer.");
    }
    if (r.notaryName != policy.notaryName || r.notaryMailbox != policy.notaryMailbox) {
        return refuse(403, "The request is addressed to another notary than " + policy.notaryName +
                               " <" + policy.notaryMailbox + ">, which this server serves.");
    }
    if (!readIdEntryRecord(r.extraInformation, out.record)) {
        return refuse(400,
                      "The ID entry in the request could not be read: a line is missing, "
                      "doubled or out of order. Please submit again from the signer.");
    }
    // The action stands both in the form and in the ID entry. They must agree, so later code may
    // go by either.
    if (out.record.action != out.action) {
        return refuse(400, std::string("The ID entry asks for another action than the form (") +
                               actionWord(out.action) + "). Please submit again from the signer.");
    }
    if (!isSingleAddress(out.record.fields.contactEmail) || !isSingleAddress(r.certificateEmail)) {
        return refuse(400,
                      "The contact e-mail address must be one address such as "
                      "name@example.com. Please correct it and submit again.");
    }
    // The time of signing, not the time of arrival in now.
    out.date = static_cast<int32_t>(a);
    // Taken over the whole request text, so the same request sent twice has the same digest.
    out.digest = hexDigest(text);
    return {};
}
