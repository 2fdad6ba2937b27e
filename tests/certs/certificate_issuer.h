// Issues certificate blocks the way a digital notary does, for tests and the testkit tool.
#pragma once

#include <algorithm>

#include <cstdio>
#include <string>

#include "crypto/signature_scheme.h"
#include "crypto/signature_key.h"

namespace testcerts {

struct CertificateRequest {
    std::string issuedBy;   // written directly after "Issued by:"
    std::string issuedTo;   // written directly after "Issued to:"
    std::string statement;  // its lines end as given; a missing final line end is added
    uint32_t subjectModulus[32] = {};
    int32_t subjectValidFrom = 0;
    int32_t subjectValidTo = 0;
    int32_t certValidFrom = 0;
    int32_t certValidTo = 0;
    uint32_t serialNumber = 0;
    int32_t issueDate = 0;
    int version = 1;  // 0: first format; 1: "V.1.0"; 2: "V.2.0" (read like 1)
    std::string title = "Digital Certificate";  // free text after the start line
};

inline std::string hexWord(uint32_t w) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(w));
    return text;
}

// Eight words to a line, separated by blanks, the line ended after the eighth.
inline std::string wordLines(const uint32_t words[32]) {
    std::string out;
    for (int i = 0; i < 32; ++i) out.append(hexWord(words[i])).append(i % 8 == 7 ? "\r\n" : " ");
    return out;
}

// The signed part of the block, start line through the signature marker line.
inline std::string signedCertificateText(const CertificateRequest& r, const SignatureKey& notary) {
    std::string t = "-----Quorvane: Digital Certificate-----";
    if (r.version == 1) t.append("V.1.0");
    if (r.version == 2) t.append("V.2.0");
    t.append("\r\n").append(r.title).append("\r\n\r\n");
    t.append("Issued by:").append(r.issuedBy).append("\r\n");
    t.append("Issued to:").append(r.issuedTo).append("\r\n");
    t.append(r.statement);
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

// The whole block with CR LF line ends, or "" when the notary key refuses to sign.
inline std::string issueCertificate(const CertificateRequest& r, const SignatureKey& notary) {
    std::string text = signedCertificateText(r, notary);
    uint32_t signature[32];
    if (signText(notary, text.c_str(), static_cast<uint32_t>(r.issueDate), r.serialNumber,
                 signature) != 0) {
        return "";
    }
    text.append(wordLines(signature)).append("-----End of Digital Certificate-----\r\n");
    return text;
}

// A certificate of subject's key for its whole validity, issued by notary with this serial.
inline std::string certificateFor(const SignatureKey& subject, const SignatureKey& notary,
                                  uint32_t serial, const std::string& issuedBy,
                                  const std::string& issuedTo, const std::string& statement,
                                  int32_t issueDate) {
    CertificateRequest r;
    r.issuedBy = issuedBy;
    r.issuedTo = issuedTo;
    r.statement = statement;
    std::copy(subject.modulus, subject.modulus + 32, r.subjectModulus);
    r.subjectValidFrom = r.certValidFrom = subject.validFrom;
    r.subjectValidTo = r.certValidTo = subject.validTo;
    r.serialNumber = serial;
    r.issueDate = issueDate;
    return issueCertificate(r, notary);
}

}  // namespace testcerts
