// testkit genkey: a real key pair from given entropy and time, stored as the signer stores it.
#include <cstdio>
#include <string>
#include <vector>

#include "crypto/pass_phrase.h"
#include "crypto/signature_scheme.h"
#include "keystore/signature_id.h"
#include "keystore/key_file.h"
#include "platform/paths.h"
#include "tests/tools/testkit/testkit.h"

namespace {

// One string supplies both primes' starting words: the first kPrimeWords go to primeP, the rest to
// primeQ.
constexpr int kEntropyWords = 2 * kPrimeWords;

// 256 hexadecimal digits, eight per word, word 0 first.
void parseEntropy(const std::string& text, SignatureKey& key) {
    std::vector<uint8_t> bytes;
    // Two digits make a byte, so text that passes both tests gives the 4 * kEntropyWords bytes
    // that word() indexes below.
    if (text.size() != 8 * kEntropyWords || !testkit::parseHex(text, bytes))
        testkit::fail("--entropy needs 256 hexadecimal digits");
    // Joins four bytes with the highest first, whatever the machine's byte order: the digits
    // 12345678 become the bytes 12 34 56 78 and the word 0x12345678.
    auto word = [&](int w) {
        uint32_t v = 0;
        for (int j = 0; j < 4; ++j) v = v << 8 | bytes[4 * w + j];
        return v;
    };
    for (int w = 0; w < kPrimeWords; ++w) {
        key.primeP[w] = word(w);
        key.primeQ[w] = word(kPrimeWords + w);
    }
}

int genkey(const testkit::Args& args) {
    std::string dir = args.at(0, "output folder");
    // An empty folder stays empty, so the files go to the current folder; a separator added to it
    // would point at the root.
    if (!dir.empty() && dir.back() != platform::pathSeparator()) dir += platform::pathSeparator();
    SignatureKey key{};
    parseEntropy(args.get("entropy"), key);
    key.validFrom = static_cast<int32_t>(args.getNumber("from"));
    key.validTo = static_cast<int32_t>(args.getNumber("to"));
    if (key.validFrom > key.validTo)
        testkit::fail("--from lies after --to: no time would be valid");
    std::string pass = args.get("pass");
    KeyGenerationHooks hooks;
    if (args.has("time")) {
        int64_t time = args.getNumber("time");
        // The time is captured by value because this block ends, and the variable with it, before
        // generateSignatureKey() gets the hook.
        hooks.now = [time] { return time; };
    }
    if (generateSignatureKey(key, hooks) != 0) testkit::fail("key generation stopped");

    char id[33];
    const int32_t validity[2] = {key.validFrom, key.validTo};
    // The ID is made from the modulus and the validity, so the files can be named only after
    // generation.
    signatureIdOf(key.modulus, validity, id);
    uint8_t desKey[8];
    passPhraseKey(pass.c_str(), desKey, nullptr);

    std::string keyPath = dir + id + ".key";
    FILE* f = std::fopen(keyPath.c_str(), "wb");
    if (!f) testkit::fail("cannot create " + keyPath);
    int rc = writePrivateKeyFile(key, desKey, f);
    if (std::fclose(f) != 0 || rc != 0) testkit::fail("cannot write " + keyPath);

    // Read back before the public file is written, as the signer does.
    SignatureKey again{};
    f = std::fopen(keyPath.c_str(), "rb");
    if (!f) testkit::fail("cannot open " + keyPath);
    rc = readPrivateKeyFile(again, desKey, f);
    std::fclose(f);
    if (rc != 0) testkit::fail("cannot read back " + keyPath);

    std::string textPath = dir + id + ".txt";
    f = std::fopen(textPath.c_str(), "wb");
    if (!f) testkit::fail("cannot create " + textPath);
    // The modulus comes from the key read back, not from the one in memory, so the public file is
    // written only for a private file that opens with this pass phrase.
    rc = writePublicSignatureFile(f, again.modulus, validity);
    if (std::fclose(f) != 0 || rc != 0) testkit::fail("cannot write " + textPath);
    wipeSignatureKey(key);
    wipeSignatureKey(again);
    std::printf("%s\n", id);
    return 0;
}

}  // namespace

TESTKIT_COMMAND(
    "genkey",
    "genkey DIR --entropy HEX --from SECONDS --to SECONDS --pass TEXT [--time SECONDS]: "
    "generates a key pair from 32 entropy words, writes <ID>.key and <ID>.txt into DIR "
    "and prints the ID",
    genkey);
