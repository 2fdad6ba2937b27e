// The serial numbers of one vanesign run, taken from the count the signers share.
#pragma once

#include <cstdint>

// Reserves count consecutive serial numbers: under the settings lock, reads SerialNumber (1 when
// none is stored) into first and stores first + count, so that no other run, of either console
// signer or the windowed one, signs with one of them. False, with nothing reserved, when the new
// count cannot be stored.
bool reserveSerialNumbers(uint32_t count, uint32_t& first);
