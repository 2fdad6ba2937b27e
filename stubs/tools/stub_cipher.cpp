// Build tool: checks that a stub fits the 65,536 bytes the signer reads and stores it enciphered
// under the stub key: the whole 8-byte blocks in DES-CBC with a zero initial value, the final
// 0 to 7 bytes in the clear.
//
//   stub_cipher KEYHEX IN OUT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "crypto/des.h"

namespace {

constexpr size_t kStubLimit = 65536;

bool parseKey(const char* hex, uint8_t key[8]) {
    if (std::strlen(hex) != 16) return false;
    for (int i = 0; i < 8; ++i) {
        char pair[3] = {hex[2 * i], hex[2 * i + 1], 0};
        char* end = nullptr;
        key[i] = static_cast<uint8_t>(std::strtoul(pair, &end, 16));
        if (*end) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    uint8_t key[8];
    if (argc != 4 || !parseKey(argv[1], key)) {
        std::fprintf(stderr, "usage: stub_cipher KEYHEX(16 digits) IN OUT\n");
        return 2;
    }
    FILE* in = std::fopen(argv[2], "rb");
    if (!in) {
        std::fprintf(stderr, "stub_cipher: cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(in);
    if (bytes.size() > kStubLimit) {
        std::fprintf(stderr, "stub_cipher: %s has %zu bytes, more than the %zu the signer reads\n",
                     argv[2], bytes.size(), kStubLimit);
        return 1;
    }
    desCbcEncrypt(key, bytes.data(), bytes.size() / 8);
    FILE* out = std::fopen(argv[3], "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "stub_cipher: cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[3], bytes.size());
    return 0;
}
