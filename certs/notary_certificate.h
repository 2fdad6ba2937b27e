// A parsed and checked certificate block, and its statement as it is shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct NotaryCertificate {
    int32_t version = 0;    // 0 (no "V." on the start line), 1 ("V.1.0") or -1 (any other "V.")
    std::string statement;  // tags not expanded
    uint32_t keyModulus[32] = {};
    int32_t keyValidFrom = 0;
    int32_t keyValidTo = 0;
    std::string keyId;  // signature ID of the certified key
    std::string issuedTo;
    uint32_t notaryModulus[32] = {};
    int32_t notaryValidFrom = 0;
    int32_t notaryValidTo = 0;
    std::string notaryId;  // signature ID of the notary key
    std::string issuedBy;
    uint32_t serialNumber = 0;  // word B of the notary's signed block
    int32_t issueDate = 0;      // word A
    int32_t certValidFrom = 0;  // version 0: the key validity
    int32_t certValidTo = 0;
};

// Results of parseCertificate. 0, 1 and 2 mean a usable certificate; everything else an invalid
// one.
inline constexpr int kCertificateValid = 0;
inline constexpr int kCertificateNotaryExpired = 1;  // the notary key's valid-to lies in the past
inline constexpr int kCertificateNotaryNotYetValid = 2;  // its valid-from lies in the future
inline constexpr int kCertificateBadSignature = 101;
inline constexpr int kCertificateNoStart = -1;
inline constexpr int kCertificateNoLineEnd = -2;
inline constexpr int kCertificateNoNames = -5;      // "Issued by:" or "Issued to:" missing
inline constexpr int kCertificateBadKeyWord = -10;  // a key or validity word
inline constexpr int kCertificateBadSignatureWord = -11;
inline constexpr int kCertificateMarkerMissing = -12;

inline bool certificateUsable(int parseResult) { return parseResult >= 0 && parseResult <= 2; }

// Parses one block (as readCertificateBlock returns it), computes both signature IDs and checks the
// notary's signature; the validity of the notary key is judged at now (seconds since 1970), or at
// the current time. On failure the record is partly filled and only good for reporting.
int parseCertificate(const std::string& text, NotaryCertificate& record);
int parseCertificate(const std::string& text, NotaryCertificate& record, int64_t now);

// The statement with <SERIALNUM>, <ISSUEDATE>, <SIGNATUREID>, <VALIDFROM> and <VALIDTO> replaced,
// cut to fit the certificate buffer.
std::string expandCertificateStatement(const NotaryCertificate& record);

// Exact, case-sensitive prefix test.
bool startsWith(std::string_view text, std::string_view prefix);
