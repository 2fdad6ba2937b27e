// What the verifier window takes from the settings store: where the directory shows a signature
// ID, and which notaries it trusts. It reads the signers' key and never writes it.
#pragma once

#include <string>
#include <vector>

#include "platform/settings.h"
#include "verify/trusted_list.h"

inline constexpr char kIdLookupUrlValue[] = "LookupUrl";  // the one vaneverify --lookup reads
inline constexpr char kTrustedListValue[] = "TrustedList";

struct CheckerSettings {
    std::string idLookupUrl;  // the directory's address; "" leaves Look up the ID off
    std::string trustedList;  // a file of trusted IDs; "" for the maker's notary
};

CheckerSettings loadCheckerSettings(const platform::SettingsKey& key);

// The notaries (and signature IDs) that make a valid signature trusted, and how the window names
// where they came from.
struct TrustedNotaries {
    TrustedList list;
    std::string source;   // the maker's notary, or the list file's path
    std::string problem;  // why the list file could not be used; "" when it was read
};

// The list file of the settings when one is set, else the maker's notary that ships with the
// product.
TrustedNotaries loadTrustedNotaries(const CheckerSettings& settings);

// The directory's page of a signature ID: the lookup address, one "/", "id/" and the ID.
std::string idLookupAddress(const std::string& lookupUrl, const std::string& signatureId);
