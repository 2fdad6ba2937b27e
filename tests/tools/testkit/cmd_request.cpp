// testkit request: the notarization request that a key file makes; request-verify: checks one as
// a notary receiving it would.
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "certs/notarization_request.h"
#include "crypto/pass_phrase.h"
#include "crypto/signature_scheme.h"
#include "keystore/signature_id.h"
#include "keystore/key_file.h"
#include "tests/tools/testkit/key_access.h"
#include "tests/tools/testkit/testkit.h"

namespace {

std::string readWhole(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) testkit::fail("cannot read " + path);
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

// On Windows a text-mode stdout turns each "\n" into "\r\n", which would alter the request's bytes
// and with them the text its signature covers. Elsewhere there is nothing to switch.
void binaryStdout() {
#ifdef _WIN32
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

// Derives the check value from the pass phrase, unlocks the key with the same phrase, then lets
// buildNotarizationRequest() put both together with the texts. The request goes to stdout only
// when it was built.
int request(const testkit::Args& args) {
    std::string path = args.at(0, "key file");
    uint8_t desKey[8];
    uint8_t check[8];  // the pass-phrase check value the request carries
    passPhraseKey(args.get("pass").c_str(), desKey, check);
    SignatureKey key = testkit::unlockKeyFile(path, args.get("pass"));

    char id[33];
    // The ID is made from the dates as well as the modulus, so both must come from the same key.
    const int32_t validity[2] = {key.validFrom, key.validTo};
    signatureIdOf(key.modulus, validity, id);
    NotarizationRequestTexts texts;
    texts.notaryName = args.get("notary");
    texts.notaryMailbox = args.get("mailbox");
    texts.requesterName = args.get("requester");
    texts.certificateEmail = args.get("email");
    texts.certifiedName = args.get("name");
    texts.otherInformation = readWhole(args.get("other"));
    texts.extraInformation = readWhole(args.get("extra"));
    std::string text;
    int rc = buildNotarizationRequest(key, id, static_cast<int32_t>(args.getNumber("now")), texts,
                                      check, text);
    // Wiped before rc is tested, so both ways out leave the key cleared.
    wipeSignatureKey(key);
    if (rc != 0) {
        // Goes to stderr, so a redirected stdout holds either a request or nothing.
        std::fprintf(stderr, "testkit: request not built (result %d)\n", rc);
        return 1;
    }
    binaryStdout();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

// Reads n hexadecimal words separated by white space from the text at pos.
bool readWords(const std::string& text, size_t pos, int n, uint32_t* words) {
    // pos may equal the text's length, which gives an empty stream and a false result; a larger
    // one would throw, so callers must rule out npos first.
    std::istringstream in(text.substr(pos));
    for (int i = 0; i < n; ++i) {
        std::string word;
        // A word needs exactly eight characters: "1A" is refused where "0000001A" is accepted.
        // Words stored before a failure stay in the array, so its contents count only when the
        // result is true.
        if (!(in >> word) || word.size() != 8) return false;
        char* end = nullptr;
        words[i] = static_cast<uint32_t>(std::strtoul(word.c_str(), &end, 16));
        // strtoul() stops at the first character that is not a digit of base 16, so "1234567G"
        // leaves end on the G.
        if (*end != '\0') return false;
    }
    return true;
}

// The position after the line that starts with marker, whatever its line end.
size_t afterLine(const std::string& text, const char* marker) {
    size_t at = text.find(marker);
    if (at == std::string::npos) return at;
    // Searching for "\n" covers both line ends: in "Public key:\r\n" it stands at 12, so 13 is
    // returned. A marker line with no line end gives npos, which verify() treats like a missing
    // marker.
    size_t end = text.find('\n', at);
    return end == std::string::npos ? end : end + 1;
}

// Needs no key file: the modulus and dates come from the request itself, so the result tells
// whether the request agrees with its own key, not whose key it is.
int verify(const testkit::Args& args) {
    const std::string text = readWhole(args.at(0, "request file"));
    const size_t keyAt = afterLine(text, "Public key:");
    const size_t signedEnd = afterLine(text, "-----Signed Above-----");
    uint32_t keyWords[34];  // the modulus, then valid-from and valid-to
    uint32_t signature[32];
    // The order matters: both positions are tested against npos before readWords() cuts the text
    // there.
    if (keyAt == std::string::npos || signedEnd == std::string::npos ||
        !readWords(text, keyAt, 34, keyWords) || !readWords(text, signedEnd, 32, signature)) {
        testkit::fail("not a request");
    }
    const uint32_t* modulus = keyWords;
    const int32_t validity[2] = {static_cast<int32_t>(keyWords[32]),
                                 static_cast<int32_t>(keyWords[33])};
    // Includes the marker line and its line end, as the signature does. One changed byte, even in
    // a line end, would make the check fail, which is why the file is read in binary mode.
    const std::string signedText = text.substr(0, signedEnd);
    uint32_t a = 0, b = 0;
    // With --now the validity is judged at the given time, which makes old requests testable;
    // otherwise the choice of time is left to verifyText().
    int rc = args.has("now") ? verifyText(modulus, validity, signature, signedText.c_str(), a, b,
                                          args.getNumber("now"))
                             : verifyText(modulus, validity, signature, signedText.c_str(), a, b);
    std::printf("result: %d\n", rc);
    // A negative result prints no words. The exit code is 0 in either case, so the result line has
    // to be read.
    if (rc >= 0) {
        std::printf("a: %08lX\nb: %08lX\n", static_cast<unsigned long>(a),
                    static_cast<unsigned long>(b));
    }
    return 0;
}

}  // namespace

TESTKIT_COMMAND("request",
                "request KEYFILE --pass TEXT --now SECONDS --notary NAME --mailbox ADDR "
                "--requester NAME --email ADDR --name NAME --other FILE --extra FILE: prints the "
                "notarization request the key makes",
                request);
TESTKIT_COMMAND("request-verify",
                "request-verify FILE [--now SECONDS]: checks a request's signature over the text "
                "through its \"-----Signed Above-----\" line with the key and validity it carries; "
                "prints the result and the two signed words",
                verify);
