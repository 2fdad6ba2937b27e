// testkit keyfile-write / keyfile-read: key files with made-up contents, for format checks that
// need no real key pair (the record's fields are pseudo-random words from a seed).
#include <cstdio>
#include <cstring>

#include "crypto/pass_phrase.h"
#include "keystore/signature_id.h"
#include "keystore/key_file.h"
#include "tests/tools/testkit/key_access.h"
#include "tests/tools/testkit/testkit.h"

namespace {

// A linear congruential generator modulo 2^64. Its low bits repeat after short periods, so the
// upper half is returned. The state advances before it is used: from state 0 the first word is
// 14057B7E.
uint32_t nextWord(uint64_t& state) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 32);
}

// The same seed, dates and pass phrase give the same record and ID, so a test can name the
// expected values. The ID is computed from the made-up modulus just as for a real key.
int writeKey(const testkit::Args& args) {
    std::string out = args.at(0, "output file");
    uint64_t state = static_cast<uint64_t>(args.getNumber("seed", 1));
    SignatureKey key{};
    key.wordCount = kModulusWords;
    uint32_t* words = key.primeP;
    for (int i = 0; i < 132; ++i) words[i] = nextWord(state);
    key.validFrom = static_cast<int32_t>(args.getNumber("from", 946684800));
    key.validTo = static_cast<int32_t>(args.getNumber("to", 1893456000));
    key.createdAt = static_cast<int32_t>(args.getNumber("created", 946684800));
    key.reserved = 0;
    uint8_t desKey[8];
    passPhraseKey(args.get("pass").c_str(), desKey, nullptr);
    FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) testkit::fail("cannot create " + out);
    int rc = writePrivateKeyFile(key, desKey, f);
    std::fclose(f);
    char id[33];
    const int32_t validity[2] = {key.validFrom, key.validTo};
    signatureIdOf(key.modulus, validity, id);
    // The ID is printed even if the write failed; the exit code tells the two cases apart.
    std::printf("%s\n", id);
    return rc == 0 ? 0 : 1;
}

// Takes a count because the key's arrays differ in length. Each word has eight digits, so columns
// line up and 0x1A shows as 0000001A.
void printWords(const char* name, const uint32_t* words, int count) {
    std::printf("%s:", name);
    for (int i = 0; i < count; ++i) std::printf(" %08lX", static_cast<unsigned long>(words[i]));
    std::printf("\n");
}

int readKey(const testkit::Args& args) {
    std::string in = args.at(0, "key file");
    SignatureKey key{};
    int rc = testkit::readKeyFile(in, args.get("pass"), key);
    // Printed before the test, so a failing read still shows its code, while the exit code is 1
    // for every failure. No field is printed then.
    std::printf("result: %d\n", rc);
    if (rc != 0) return 1;
    std::printf("wordCount: %lu\n", static_cast<unsigned long>(key.wordCount));
    printWords("primeP", key.primeP, kPrimeWords);
    printWords("primeQ", key.primeQ, kPrimeWords);
    printWords("crtP", key.crtP, kCrtWords);
    printWords("crtQ", key.crtQ, kCrtWords);
    printWords("modulus", key.modulus, kModulusWords);
    std::printf("validFrom: %ld\nvalidTo: %ld\ncreatedAt: %ld\nreserved: %lu\n",
                static_cast<long>(key.validFrom), static_cast<long>(key.validTo),
                static_cast<long>(key.createdAt), static_cast<unsigned long>(key.reserved));
    return 0;
}

// Rewrites a real key file with a CRT coefficient moved by a small amount, as damage would.
int alterKey(const testkit::Args& args) {
    std::string in = args.at(0, "key file");
    std::string out = args.at(1, "output file");
    std::string pass = args.get("pass");
    SignatureKey key{};
    if (testkit::readKeyFile(in, pass, key) != 0) testkit::fail("cannot read " + in);
    // Only word 0 changes and no carry goes on to word 1: FFFFFFFF moved by 1 becomes 00000000. A
    // negative N subtracts, since -1 is cast to FFFFFFFF and 5 plus that wraps to 4. With the
    // default of 0 the coefficient stays as it was.
    key.crtP[0] += static_cast<uint32_t>(args.getNumber("crtP", 0));
    key.crtQ[0] += static_cast<uint32_t>(args.getNumber("crtQ", 0));
    uint8_t desKey[8];
    // The same phrase encrypts the output, so the altered file opens like the input and differs in
    // its coefficients, not in its pass phrase.
    passPhraseKey(pass.c_str(), desKey, nullptr);
    FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) testkit::fail("cannot create " + out);
    int rc = writePrivateKeyFile(key, desKey, f);
    // Buffered bytes may reach the file only on closing, so a failed close counts as a failed
    // write. It is noted in rc instead of ending the program here, so that the key is still wiped
    // below.
    if (std::fclose(f) != 0) rc = 1;
    wipeSignatureKey(key);
    return rc == 0 ? 0 : 1;
}

}  // namespace

TESTKIT_COMMAND("keyfile-alter",
                "keyfile-alter IN OUT --pass TEXT [--crtP N --crtQ N]: the key file with a CRT "
                "coefficient's low word moved by N",
                alterKey);
TESTKIT_COMMAND("keyfile-write",
                "keyfile-write OUT --pass TEXT [--seed N --from S --to S --created S]: a key file "
                "with pseudo-random fields; prints its ID",
                writeKey);
TESTKIT_COMMAND("keyfile-read", "keyfile-read FILE --pass TEXT: prints every field of a key file",
                readKey);
