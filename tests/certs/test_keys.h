// Real key pairs for tests, generated once per program from fixed entropy.
#pragma once

#include <map>
#include <tuple>

#include "crypto/signature_scheme.h"
#include "crypto/signature_key.h"

namespace testcerts {

// Key n (0, 1, 2, ...) valid from 2000-01-01 to 2030-01-01 unless other bounds are given.
inline const SignatureKey& testKey(int n, int32_t validFrom = 946684800,
                                   int32_t validTo = 1893456000) {
    static std::map<std::tuple<int, int32_t, int32_t>, SignatureKey> keys;
    auto found = keys.find({n, validFrom, validTo});
    if (found != keys.end()) return found->second;
    SignatureKey key{};
    uint32_t x = 0x9E3779B9u * static_cast<uint32_t>(n + 1);
    for (uint32_t& w : key.primeP) w = (x = x * 1664525u + 1013904223u);
    for (uint32_t& w : key.primeQ) w = (x = x * 1664525u + 1013904223u);
    key.validFrom = validFrom;
    key.validTo = validTo;
    KeyGenerationHooks hooks;
    hooks.now = [] { return int64_t{946684800}; };
    generateSignatureKey(key, hooks);
    return keys.emplace(std::make_tuple(n, validFrom, validTo), key).first->second;
}

}  // namespace testcerts
