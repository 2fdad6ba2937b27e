// Signed files made by the real trailer writer, held in memory for the verifier's tests.
#pragma once

#include <string>

#include "certs/signer_information.h"
#include "crypto/signature_key.h"
#include "platform/files.h"
#include "tests/certs/certificate_issuer.h"
#include "tests/certs/test_keys.h"
#include "tests/support/scratch.h"
#include "trailer/trailer.h"
#include "verify/signed_file_check.h"

namespace testverify {

inline constexpr uint32_t kTimeStamp = 1700000000;
inline constexpr uint32_t kSerial = 42;
inline constexpr int64_t kNow = 1750000000;

struct SignedFile {
    std::string content;      // the file as it was
    std::string certificate;  // the certificate bytes embedded ("" for none)
    uint32_t flags = 0;
    TrailerVariant variant = TrailerVariant::Console;
    std::string name = "report.txt";
    std::string recordedName;  // for the file-name row instead of name (any bytes, "" for name)
    uint32_t timeStamp = kTimeStamp;
    const SignatureKey* key = nullptr;  // testKey(0) when null
};

// The signed file's bytes, or "" when the writer failed.
inline std::string sign(const SignedFile& f) {
    const std::string folder = scratchFolder();
    const std::string path = folder + f.name;
    writeFileText(path, f.content);
    std::string certPath;
    if (!f.certificate.empty()) {
        certPath = folder + "list.cel";
        writeFileText(certPath, f.certificate);
    }
    const SignatureKey& key = f.key != nullptr ? *f.key : testcerts::testKey(0);
    TrailerExtras extras;
    extras.recordedName = f.recordedName;
    if (appendSignatureTrailer(key, path, certPath, f.timeStamp, kSerial, f.flags, f.variant, {},
                               extras) != 0) {
        return "";
    }
    return readFileText(path);
}

// A certificate for subject issued by notary, valid as long as the key unless told otherwise.
inline std::string certificate(const SignatureKey& subject, const SignatureKey& notary,
                               uint32_t serial, const std::string& statement = "Certified.\r\n",
                               int32_t certValidFrom = 0, int32_t certValidTo = 0) {
    testcerts::CertificateRequest r;
    r.issuedBy = " Notary " + std::to_string(serial);
    r.issuedTo = " Alice";
    r.statement = statement;
    std::copy(subject.modulus, subject.modulus + 32, r.subjectModulus);
    r.subjectValidFrom = r.certValidFrom = subject.validFrom;
    r.subjectValidTo = r.certValidTo = subject.validTo;
    if (certValidTo != 0) {
        r.certValidFrom = certValidFrom;
        r.certValidTo = certValidTo;
    }
    r.serialNumber = serial;
    r.issueDate = 1450000000;
    return testcerts::issueCertificate(r, notary);
}

// The signer information block as the console signer writes it.
inline std::string signerBlock(const std::string& name, const std::string& info) {
    const std::string path = scratchFolder() + "signer.nci";
    writeSignerInformation(path, name, info, SignerInformationForm::Console);
    return readFileText(path);
}

inline VerifyReport verifyBytes(const std::string& bytes, int64_t now = kNow) {
    MemoryByteSource source(bytes);
    return verifySignedSource(source, now);
}

}  // namespace testverify
