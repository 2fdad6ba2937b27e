// A signature's certificate list <signature ID>.cel and the rule by which its readers accept it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "certs/notary_certificate.h"

// Results of readCertificateList.
inline constexpr int kListUsable = 0;         // every block checked out; the file ended after one
inline constexpr int kListMissing = 1;        // there is no list file
inline constexpr int kListCannotOpen = -1;    // the file exists but cannot be opened
inline constexpr int kListUnreadable = -2;    // a block is cut off, too long, or a read failed
inline constexpr int kListInvalidEntry = -3;  // a block failed its check (parse result not 0, 1, 2)

// The list beside a key file: its path with the last three characters replaced by "cel".
std::string certificateListPathFor(const std::string& keyFilePath);

// Reads the list byte for byte, block after block, appending each usable record to certificates
// and stopping at the first block that cannot be read or fails its check. now: as parseCertificate.
int readCertificateList(const std::string& path, std::vector<NotaryCertificate>& certificates);
int readCertificateList(const std::string& path, std::vector<NotaryCertificate>& certificates,
                        int64_t now);

// A signature is notarized when its list is usable and holds at least one certificate.
bool certificateListNotarizes(const std::string& path);
