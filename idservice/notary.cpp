/*
 * Issues certificates from the notarization request stored with an entry, and writes the mail that
 * delivers them. Both functions read the stored request anew through readStoredRequest, so the
 * certificate and its mail address come from the same source. issueEntryCertificate must have
 * succeeded before certificateMail is of use, since the mail takes its text from
 * entry.certificate. Neither function saves or sends anything: the changed entry and the composed
 * message are left to the caller.
 */
#include "idservice/notary.h"

#include <algorithm>

#include "certs/certificate_issuer.h"
#include "certs/notarization_request_reader.h"

namespace {

bool readStoredRequest(const Entry& entry, NotarizationRequestContent& request) {
    return !entry.certificateRequest.empty() &&
           readNotarizationRequest(entry.certificateRequest, request) == kRequestReadOk;
}

}  // namespace

IssueOutcome issueEntryCertificate(Entry& entry, const SignatureKey& notaryKey,
                                   const std::string& notaryName, int64_t now,
                                   const NextSerial& serials) {
    // Only revocation is tested here; whether the entry has been confirmed is for the caller to
    // settle.
    if (entry.state == EntryState::Revoked) return IssueOutcome::Revoked;
    NotarizationRequestContent request;
    if (!readStoredRequest(entry, request)) return IssueOutcome::Unreadable;
    // A request whose validity ends exactly at now is still accepted.
    if (request.validity[1] < now) return IssueOutcome::Expired;
    CertificateContent c;
    // No blank after the colons, so the names read back exactly as configured and requested.
    c.issuedBy = notaryName;
    c.issuedTo = request.certifiedName;
    c.statement = request.otherInformation;
    std::copy(request.modulus, request.modulus + 32, c.subjectModulus);
    c.subjectValidFrom = c.certValidFrom = request.validity[0];
    c.subjectValidTo = c.certValidTo = request.validity[1];
    c.issueDate = static_cast<int32_t>(now);
    uint32_t serial = 0;
    // Drawn after all the checks, so a refused request uses up no serial number.
    if (!serials(serial)) return IssueOutcome::Unavailable;
    c.serialNumber = serial;
    std::string text = issueCertificate(c, notaryKey);
    if (text.empty()) return IssueOutcome::Unavailable;
    // The entry is touched only from here on, when the certificate text exists, which keeps every
    // earlier return free of changes.
    entry.certificateState = CertificateState::Issued;
    entry.certificate = std::move(text);
    entry.certificateSerial = serial;
    // A newly issued certificate has not been sent yet, even if an earlier one was.
    entry.certificateMailed = false;
    return IssueOutcome::Issued;
}

// On false, message is left as it was.
bool certificateMail(const Entry& entry, const std::string& from, MailMessage& message) {
    NotarizationRequestContent request;
    if (!readStoredRequest(entry, request) || !isSingleAddress(request.certificateEmail)) {
        return false;
    }
    message.from = from;
    message.to = request.certificateEmail;
    message.subject = "Digital certificate for signature " + entry.id;
    message.body =
        "The digital certificate for your signature\r\n"
        "ID = " +
        entry.id +
        "\r\n"
        "follows. Save this message as a text file and add it to your signature with Add\r\n"
        "Notarization in Quorvane File Signer.\r\n"
        "\r\n" +
        entry.certificate;
    return true;
}
