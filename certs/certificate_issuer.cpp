/*
 * Builds a certificate block in two steps: the part to be signed is laid out as text, then the
 * signature over exactly that text is appended with the end line. Moduli, dates and signature
 * words pass through the same hexadecimal helpers, which gives them a fixed width. The version
 * decides which marker lines and dates appear.
 */
#include "certs/certificate_issuer.h"

#include <cstdio>

#include "crypto/signature_scheme.h"

namespace {

// Pads to eight digits, so 0x1A becomes 0000001A. Dates arrive cast to unsigned, so -1 becomes
// FFFFFFFF.
std::string hexWord(uint32_t w) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(w));
    return text;
}

// Eight words to a line, separated by blanks, the line ended after the eighth.
std::string wordLines(const uint32_t words[32]) {
    std::string out;
    for (int i = 0; i < 32; ++i) out.append(hexWord(words[i])).append(i % 8 == 7 ? "\r\n" : " ");
    return out;
}

}  // namespace

std::string signedCertificateText(const CertificateContent& r, const SignatureKey& notary) {
    std::string t = "-----Quorvane: Digital Certificate-----";
    if (r.version == 1) t.append("V.1.0");
    if (r.version == 2) t.append("V.2.0");
    t.append("\r\n").append(r.title).append("\r\n\r\n");
    t.append("Issued by:").append(r.issuedBy).append("\r\n");
    t.append("Issued to:").append(r.issuedTo).append("\r\n");
    t.append(r.statement);
    // An empty statement still gives one blank line; the empty test comes first because back()
    // needs a character.
    if (r.statement.empty() || r.statement.back() != '\n') t.append("\r\n");
    if (r.version != 0) t.append("-----End Certificate Text-----\r\n");
    t.append("-----Public Key Notarized-----\r\n").append(wordLines(r.subjectModulus));
    t.append(hexWord(static_cast<uint32_t>(r.subjectValidFrom))).append(" ");
    t.append(hexWord(static_cast<uint32_t>(r.subjectValidTo)));
    if (r.version != 0) {
        t.append(" ").append(hexWord(static_cast<uint32_t>(r.certValidFrom)));
        t.append(" ").append(hexWord(static_cast<uint32_t>(r.certValidTo)));
    }
    t.append("\r\n-----Notary Public Key-----\r\n").append(wordLines(notary.modulus));
    t.append(hexWord(static_cast<uint32_t>(notary.validFrom))).append(" ");
    t.append(hexWord(static_cast<uint32_t>(notary.validTo))).append("\r\n");
    t.append("-----Signed Above-----\r\n");
    return t;
}

std::string issueCertificate(const CertificateContent& r, const SignatureKey& notary) {
    std::string text = signedCertificateText(r, notary);
    uint32_t signature[32];
    // Sign before appending: the signature covers the text only through the "Signed Above" line.
    if (signText(notary, text.c_str(), static_cast<uint32_t>(r.issueDate), r.serialNumber,
                 signature) != 0) {
        return "";
    }
    text.append(wordLines(signature)).append("-----End of Digital Certificate-----\r\n");
    return text;
}
