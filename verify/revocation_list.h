// The notary's signed list of revoked signature IDs, checked offline. Its text runs through a line
// "-----Signed Above-----", which four lines of eight signature words (signText over everything
// before them, issue time as word A) and an end line follow; each revoked ID is a line of the ID, a
// blank and the revocation time in seconds since 1970. Other lines are the list's own text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "verify/signed_file_check.h"
#include "verify/trusted_list.h"

struct RevocationList {
    std::string notaryId;  // the key that signed it
    int64_t issued = 0;
    std::vector<std::pair<std::string, int64_t>> revoked;  // ID, revocation time
};

// Results of readRevocationList.
inline constexpr int kRevocationListRead = 0;
inline constexpr int kRevocationListCannotOpen = -1;
inline constexpr int kRevocationListTooLarge = -2;
inline constexpr int kRevocationListMalformed = -3;    // no signature where it must stand
inline constexpr int kRevocationListNotVerified = -4;  // signed by none of the keys given

// Far above what a notary's list grows to, far below what would strain memory.
inline constexpr int64_t kRevocationListMaxBytes = 16 << 20;

// Checks text against each of keys (at now); on success fills list.
int parseRevocationList(const std::string& text, const std::vector<NotaryKey>& keys, int64_t now,
                        RevocationList& list);
int readRevocationList(const std::string& path, const std::vector<NotaryKey>& keys, int64_t now,
                       RevocationList& list);
// One line saying what a result other than kRevocationListRead means.
const char* revocationListProblem(int result);

// The time the ID was revoked, or -1 when the list does not name it.
int64_t revocationTime(const RevocationList& list, const std::string& id);

// A valid signature whose ID was revoked (revokedAt) before its time stamp becomes invalid; one
// revoked later stays valid with a note. source names who said so ("the revocation list").
void applyRevocation(VerifyReport& report, int64_t revokedAt, const std::string& source);
