// The maker's digital notary, Brantoval Digital Notary: its ID and public key ship with the
// product, both as the file maker-notary.txt beside the programs (a trusted list that names it,
// for --trusted) and built in. The environment variable QVN_MAKER_NOTARY_FILE names a list of the
// same form to take its place (tests use a notary of their own).
#pragma once

#include <string>

#include "verify/trusted_list.h"

inline constexpr char kMakerNotaryFileName[] = "maker-notary.txt";
inline constexpr char kMakerNotaryEnvironment[] = "QVN_MAKER_NOTARY_FILE";

// The built-in list text, as maker-notary.txt holds it.
extern const char* const kMakerNotaryText;

// The maker's notary as a trusted list; false (with why) when QVN_MAKER_NOTARY_FILE names a file
// that cannot be read as one.
bool makerNotary(TrustedList& list, std::string& why);
