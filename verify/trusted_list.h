// The signature IDs and notary IDs a recipient trusts: one a line, "#" starts a comment.
#pragma once

#include <string>
#include <vector>

#include "verify/signed_file_check.h"

// Results of readTrustedList.
inline constexpr int kTrustedListRead = 0;
inline constexpr int kTrustedListCannotOpen = -1;
inline constexpr int kTrustedListBadLine = -2;  // a line that is not a signature ID

// Reads the IDs in upper case. On kTrustedListBadLine, badLine is the 1-based line number.
int readTrustedList(const std::string& path, std::vector<std::string>& ids, int& badLine);

// True when the signature's own ID or the notary ID of one of its certificates is listed.
bool signatureTrusted(const VerifyReport& report, const std::vector<std::string>& ids);
