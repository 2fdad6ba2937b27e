/*
 * Formats a notary certificate's fields into the preview dialog's texts once, at construction.
 */
#include "signer/notarization_preview.h"

#include "platform/time_text.h"

namespace {

// "%b %d, %Y %H:%M:%S" followed by ending.
std::string utcWithout(int32_t seconds, const char* ending) {
    // Relies on formatUtcTime ending in these four characters. Dropping them from a period's start
    // leaves "GMT" only once, after its end.
    std::string text = formatUtcTime(seconds);
    return text.substr(0, text.size() - 4) + ending;  // without " GMT"
}

}  // namespace

NotarizationPreviewDialog::NotarizationPreviewDialog(const NotaryCertificate& c)
    : title("Add Notarization to Signature: ID = " + c.keyId),
      issuedBy(c.issuedBy),
      serialNumber(std::to_string(c.serialNumber)),
      issueDate(formatUtcTime(c.issueDate)),
      issuer(c.notaryId + utcWithout(c.notaryValidFrom, " -- ").insert(0, "    ") +
             formatUtcTime(c.notaryValidTo)),
      validity(utcWithout(c.certValidFrom, " -- ") + formatUtcTime(c.certValidTo)),
      statement(expandCertificateStatement(c)) {}
