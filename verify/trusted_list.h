// The signature IDs a recipient trusts, one a line, "#" starts a comment. An entry says how the ID
// is trusted: "signer:ID" trusts the files signed with that key and nothing else; "notary:ID"
// trusts the files of every key that notary certified (and its own). A bare ID is a signer entry,
// the narrower trust. "notary-key:" followed by 34 hexadecimal words (the modulus words 0 to 31,
// then valid-from and valid-to) gives a notary's public key, so that what it signs besides
// certificates (its revocation list) can be checked; its ID is then trusted as a notary's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "verify/signed_file_check.h"

struct NotaryKey {
    uint32_t modulus[32] = {};
    int32_t validity[2] = {};
    std::string id;
};

struct TrustedList {
    std::vector<std::string> signers;   // upper case
    std::vector<std::string> notaries;  // upper case
    std::vector<NotaryKey> notaryKeys;  // their IDs are among notaries too
};

// Results of readTrustedList.
inline constexpr int kTrustedListRead = 0;
inline constexpr int kTrustedListCannotOpen = -1;
inline constexpr int kTrustedListBadLine = -2;  // a line that is not an entry, or far too long

// The longest line read; an entry with its comment fits many times over.
inline constexpr size_t kTrustedListMaxLine = 4096;

// Adds the entries of the file to list (a UTF-8 byte-order mark at its start is skipped). On
// kTrustedListBadLine, badLine is the 1-based line number.
int readTrustedList(const std::string& path, TrustedList& list, int& badLine);
int readTrustedList(std::FILE* file, TrustedList& list, int& badLine);
int readTrustedListText(const std::string& text, TrustedList& list, int& badLine);

// True when the signature's own ID is a listed signer or notary, or a certificate that counts for
// trust (report.notaryCounts) comes from a listed notary.
bool signatureTrusted(const VerifyReport& report, const TrustedList& list);
