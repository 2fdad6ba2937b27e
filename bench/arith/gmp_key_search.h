// The key-pair search of generateSignatureKey written with GMP: the same random stream, the same
// candidates, the same small-prime sieve and the same five Miller-Rabin rounds with the same
// bases, so that it finds the same primes and the timing compares like with like.
#pragma once

#include <cstdint>

#include "crypto/signature_key.h"

// Fills primeP, primeQ, crtP, crtQ and modulus of key from the entropy already in primeP and
// primeQ, seeding the search's random stream with seed (generateSignatureKey uses the time).
void gmpGenerateSignatureKey(SignatureKey& key, uint32_t seed);
