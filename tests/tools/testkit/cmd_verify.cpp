// testkit verify: checks the signature trailer that ends a file, with the verifier's library, and
// prints its rows for the tests to compare.
#include <cstdio>
#include <string>

#include "platform/time_text.h"
#include "platform/system_info.h"
#include "tests/tools/testkit/testkit.h"
#include "verify/signed_file_check.h"

namespace {

int verify(const testkit::Args& args) {
    const std::string path = args.at(0, "signed file");
    const VerifyReport r = verifySignedFile(path, platform::nowSeconds());
    // Any status but Valid prints only the reason, on standard output, and gives exit code 1. The
    // rows below are therefore printed only for a file that passed.
    if (r.status != VerifyStatus::Valid) {
        std::printf("FAILED: %s\n", r.reason.c_str());
        return 1;
    }
    // Refers into r, which lives until the function returns.
    const TrailerLayout& t = r.layout;
    std::printf("file: %s\n", t.recordedName.c_str());
    std::printf("header:");
    // Each word brings its own leading blank, so the row stays on one line until the next printf
    // starts with a line break.
    for (uint32_t w : t.header) std::printf(" %08lX", static_cast<unsigned long>(w));
    std::printf("\ncertblock: %c\nsigblock: %c\n", t.certBlock, t.sigBlock);
    std::printf("sc-row: %s\ncertificate-bytes: %zu\n", t.scRow ? "yes" : "no",
                t.certificateBytes.size());
    std::printf("signature: %s\n", r.signatureId.c_str());
    // The same value twice, as a plain number and as the text formatUtcTime makes of it.
    std::printf("timestamp: %lu %s\n", static_cast<unsigned long>(r.timeStamp),
                formatUtcTime(static_cast<int32_t>(r.timeStamp)).c_str());
    std::printf("serial: %lu\n", static_cast<unsigned long>(r.serialNumber));
    std::printf("notaries: %zu\n", r.notaries.size());
    // Printed last and only on success, so this line and exit code 0 go together.
    std::printf("verified\n");
    return 0;
}

}  // namespace

TESTKIT_COMMAND("verify",
                "verify FILE: checks the signature trailer that ends a file and prints its file "
                "name, CertBlock and SigBlock letters, signature ID, time stamp and serial number",
                verify);
