// The identity file "IdInfo.inf" in the user folder: defaults for the ID entry and the signer
// information. Nothing in the programs writes it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct IdentityDefaults {
    std::string email;
    std::string mailingAddress;
    std::string name;
    std::string otherInformation;
    std::string spare;
};

inline constexpr uint32_t kMaxIdentityRecord = 10000;

// Reads the five records of an identity file; a missing file leaves every field empty.
IdentityDefaults readIdentityFile(const std::string& path);
// The same from a stream opened for binary reading.
IdentityDefaults readIdentityStream(FILE* file);
