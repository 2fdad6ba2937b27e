// testkit revoked-list: a notary's signed revocation list, laid out as a certificate is, so the
// verifier's offline check can be tried on lists signed by any test key.
#include <cstdio>
#include <fstream>
#include <string>

#include "crypto/signature_scheme.h"
#include "tests/tools/testkit/key_access.h"
#include "tests/tools/testkit/testkit.h"

namespace {

std::string signatureRows(const uint32_t signature[32]) {
    std::string rows;
    char word[16];
    for (int k = 0; k < 32; ++k) {
        std::snprintf(word, sizeof word, "%08lX", static_cast<unsigned long>(signature[k]));
        // Eight words make a row: k = 7, 15, 23 and 31 end one, giving four rows. The last also
        // ends in a line break, so the closing line starts on its own.
        rows.append(word).append(k % 8 == 7 ? "\r\n" : " ");
    }
    return rows;
}

int revokedList(const testkit::Args& args) {
    const std::string path = args.at(0, "notary key file");
    std::ifstream entries(args.get("entries"), std::ios::binary);
    if (!entries) testkit::fail("cannot read " + args.get("entries"));
    const int64_t issued = args.getNumber("issued");
    std::string text =
        "-----Quorvane: Revoked Signature IDs-----\r\nIssued: " + std::to_string(issued) + "\r\n";
    for (std::string line; std::getline(entries, line);) {
        // Entries with either line end come out with "\r\n", as does a last line without one, so
        // the signed bytes do not depend on how the entries file was saved.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += line + "\r\n";
    }
    text += "-----Signed Above-----\r\n";
    SignatureKey key = testkit::unlockKeyFile(path, args.get("pass"));
    uint32_t signature[kModulusWords];
    // Signs the text as it stands now, through the "Signed Above" line; the signature rows and
    // closing line are added later and lie outside it. The issue time is signed twice, in the
    // "Issued:" line and as the number passed here.
    const int rc = signText(key, text.c_str(), static_cast<uint32_t>(issued), 0, signature);
    // Comes before the test of rc, so a failed signing also leaves the key wiped.
    wipeSignatureKey(key);
    if (rc != 0) testkit::fail("signing failed with " + std::to_string(rc));
    text += signatureRows(signature) + "-----End of Revoked Signature IDs-----\r\n";
    if (!args.has("out")) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    std::ofstream out(args.get("out"), std::ios::binary);
    out << text;
    if (!out) testkit::fail("cannot write " + args.get("out"));
    return 0;
}

}  // namespace

TESTKIT_COMMAND("revoked-list",
                "revoked-list NOTARYKEY --pass TEXT --issued SECONDS --entries FILE [--out FILE]: "
                "a revocation list of the lines of FILE (ID, blank, seconds) signed by the notary",
                revokedList);
