// Certificates for tests and the testkit tool, issued through the product's issuer.
#pragma once

#include <algorithm>

#include <string>

#include "certs/certificate_issuer.h"
#include "crypto/signature_key.h"

namespace testcerts {

using CertificateRequest = CertificateContent;
using ::issueCertificate;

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
