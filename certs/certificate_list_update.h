// Adding a received certificate to a signature's certificate list.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "certs/notary_certificate.h"

// Results of addCertificateToList.
inline constexpr int kListCertificateAdded = 0;    // added, or put in place of an older one
inline constexpr int kListOtherSignature = 100;    // the list belongs to another signature
inline constexpr int kListReplaceDeclined = 110;   // the user kept the older certificate
inline constexpr int kListInvalidCancelled = 120;  // the user cancelled at an invalid entry
inline constexpr int kListNoTempFile = -2;
inline constexpr int kListCannotOpenFile = -3;  // for reading when it exists, else for writing
inline constexpr int kListNewCertificateInvalid = -4;
inline constexpr int kListNewFileWriteFailed = -5;
inline constexpr int kListReplaceWriteFailed = -6;  // the new certificate in place of an old one
inline constexpr int kListCopyWriteFailed = -7;     // the copy of an old entry
inline constexpr int kListAppendWriteFailed = -8;   // the new certificate appended
inline constexpr int kListCannotReplaceFile = -10;
inline constexpr int kListReadFailed = -11;  // cut off, a block too long, or a read error

enum class InvalidEntryChoice { Remove, Keep, Cancel };

// The two questions the update may have to ask; the caller asks the user.
class CertificateListQuestions {
  public:
    virtual ~CertificateListQuestions() = default;
    virtual InvalidEntryChoice invalidEntryFound() = 0;
    // True to put newer in place of older, a certificate of the same notary.
    virtual bool replaceCertificate(const NotaryCertificate& older,
                                    const NotaryCertificate& newer) = 0;
};

// The file operations of the update; tests put failing ones in their place.
struct CertificateListFiles {
    std::function<FILE*(const std::string& path, const char* mode)> open =
        [](const std::string& p, const char* m) { return std::fopen(p.c_str(), m); };
    std::function<int(FILE*, const std::string&)> write;  // default: writeCertificateBlock
    std::function<bool(const std::string& from, const std::string& to)> replace;  // rename
};

// Adds one certificate block (as readCertificateBlock returns it) to the list at listPath. The
// new list is written to a temporary file beside the list and renamed over it, so the list is
// either untouched or complete; every early return removes the temporary file. -4 is returned
// before anything is touched; its message is the caller's. now: as parseCertificate.
int addCertificateToList(const std::string& listPath, const std::string& certificateText,
                         CertificateListQuestions& questions, int64_t now,
                         const CertificateListFiles& files = {});
int addCertificateToList(const std::string& listPath, const std::string& certificateText,
                         CertificateListQuestions& questions);

// The text of the question whether to replace older with newer.
std::string replaceCertificateQuestion(const NotaryCertificate& older,
                                       const NotaryCertificate& newer);

// True when folder + id + ".key" exists.
bool signatureExists(const std::string& folder, const std::string& id);
