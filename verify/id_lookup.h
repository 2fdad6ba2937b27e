// Asks the Signature ID directory about a signer after the offline checks: GET <URL>/id/<ID>,
// answered with a JSON object (id, state "confirmed" or "revoked", name, revoked_at, ...) or 404
// for an ID it does not know. Plain HTTP/1.0; the answer is read up to a bound and within a time.
#pragma once

#include <cstdint>
#include <string>

#include "verify/signed_file_check.h"

enum class LookupState {
    Confirmed,    // listed and in force
    Revoked,      // listed as revoked at revokedAt
    Pending,      // listed, but neither confirmed nor revoked (state says what)
    Unknown,      // the directory does not know the ID
    Unreachable,  // no answer that could be read: no connection, the time ran out, too large
};

struct LookupResult {
    LookupState state = LookupState::Unreachable;
    std::string stateText;  // the directory's own state word, "" when it gave none
    std::string name;
    int64_t revokedAt = -1;
    std::string detail;  // why a lookup failed, "" otherwise
};

// The whole exchange must end within this time.
inline constexpr unsigned kLookupTimeoutSeconds = 10;
// An answer of a few hundred bytes is expected; anything beyond this is refused unread.
inline constexpr size_t kLookupMaxAnswerBytes = 64 * 1024;

// Where to ask when --lookup names no URL: the environment variable, then the setting LookupUrl
// of the product's settings key, then the maker's directory.
inline constexpr char kLookupUrlEnvironment[] = "QVN_LOOKUP_URL";
inline constexpr char kDefaultLookupUrl[] = "http://ids.brantoval.example";
std::string configuredLookupUrl();

LookupResult lookupSignatureId(const std::string& url, const std::string& id);

// The result an HTTP status and body amount to (the part of the lookup that reads outside input).
LookupResult readLookupAnswer(int status, const std::string& body, const std::string& id);

// One line for people: "confirmed (Alice)", "not known to the directory", ...
std::string lookupText(const LookupResult& result);

// What a lookup means for the signature: a revocation before the time stamp makes it invalid.
void applyLookup(VerifyReport& report, const LookupResult& result);
