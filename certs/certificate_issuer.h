// Lays out and signs a certificate block the way a digital notary issues one.
#pragma once

#include <cstdint>
#include <string>

#include "crypto/signature_key.h"

struct CertificateContent {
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

// The signed part of the block, start line through the signature marker line.
std::string signedCertificateText(const CertificateContent& c, const SignatureKey& notary);

// The whole block with CR LF line ends, or "" when the notary key refuses to sign. The issue date
// and the serial number are the signature's words A and B.
std::string issueCertificate(const CertificateContent& c, const SignatureKey& notary);
