// The two confirmation numbers the directory mails for an ADD, and the comparison of the code that
// comes back.
#pragma once

#include <cstdint>
#include <string>

// Draws two numbers from the system's random source whose value (first << 32 | second), a signed
// 64-bit number, leaves residue modulo modulus (C's remainder), as the signer checks them; each is
// written as 8 upper-case hexadecimal digits. The first stays below 2^31 so the value is positive.
// Requires 0 <= residue < modulus. False when the random source fails.
bool issueConfirmationNumbers(int64_t modulus, int64_t residue, std::string& first,
                              std::string& second);

// Compares two codes in time that depends on their lengths only.
bool sameCode(const std::string& a, const std::string& b);
