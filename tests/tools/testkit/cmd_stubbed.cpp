// testkit stubbed: a self-extractor or self-installer made as the windowed signer makes one,
// signed in the executable mode when a key is given.
#include <cstdio>
#include <string>
#include <vector>

#include "keystore/signature_id.h"
#include "keystore/key_file.h"
#include "packaging/stubbed_archive.h"
#include "tests/tools/testkit/key_access.h"
#include "tests/tools/testkit/testkit.h"
#include "trailer/trailer.h"

namespace {

int stubbed(const testkit::Args& args) {
    std::string stub = args.at(0, "stub file"), zip = args.at(1, "zip file");
    std::string out = args.at(2, "output file");
    int count = static_cast<int>(args.getNumber("texts", 5));
    if (count != 5 && count != 6) testkit::fail("--texts is 5 or 6");
    // Zeroed so that validFrom and validTo below hold defined values when no key is given.
    SignatureKey key{};
    bool signing = args.has("key");
    // Unlocked before the archive is built: a wrong pass phrase ends the program while the output
    // is still untouched.
    if (signing) key = testkit::unlockKeyFile(args.get("key"), args.get("pass"));
    char id[33] = {};
    int32_t validity[2] = {key.validFrom, key.validTo};
    // Without a key id keeps its zero fill and reads as an empty string.
    if (signing) signatureIdOf(key.modulus, validity, id);
    std::vector<std::string> texts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Makes the option's name from the index: i = 3 gives "t4". With at most six texts the
        // digit stays a single character.
        const char name[] = {'t', static_cast<char>('1' + i), 0};
        // Only text 4 falls back to the signature ID; the others fall back to empty text. An
        // explicit --t4 wins even when signing.
        texts[static_cast<size_t>(i)] = args.get(name, i == 3 ? std::string(id) : std::string());
    }
    uint8_t flags = static_cast<uint8_t>(args.getNumber("flags", 1));
    // The archive has to be complete at this point, because the trailer is appended to this same
    // output file.
    if (!BuildStubbedArchive(stub, flags, count, texts.data(), zip, out))
        testkit::fail("BuildStubbedArchive failed for " + out);
    if (signing) {
        int rc = appendSignatureTrailer(key, out, "",
                                        static_cast<uint32_t>(args.getNumber("time", 1700000000)),
                                        static_cast<uint32_t>(args.getNumber("serial", 1)),
                                        TRAILER_EXECUTABLE, TrailerVariant::Windowed);
        // The wipe comes before the check of rc, since fail does not return.
        wipeSignatureKey(key);
        if (rc != kTrailerWritten) testkit::fail("signing failed with " + std::to_string(rc));
    }
    std::printf("%s\n", out.c_str());
    return 0;
}

}  // namespace

TESTKIT_COMMAND("stubbed",
                "stubbed STUB ZIP OUT [--flags N] [--texts 5|6] [--t1 TEXT ... --t6 TEXT] "
                "[--key KEYFILE --pass TEXT [--time S] [--serial N]]: stub, options and archive "
                "as the windowed signer lays them out; with a key, signed in the executable mode "
                "(text 4 defaults to the key's signature ID)",
                stubbed);
