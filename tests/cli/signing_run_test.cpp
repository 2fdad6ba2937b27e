// The console signer's run in process, where the request's signature hooks can make the
// arithmetic fail.
#include <gtest/gtest.h>

#include "cli/key_unlock.h"
#include "cli/signing_run.h"
#include "crypto/signature_scheme.h"
#include "platform/files.h"
#include "tests/certs/test_keys.h"
#include "tests/support/scratch.h"

// A signature that fails its check is a signing failure: no output, no working copy, the serial
// untouched, whether the output is new, replaces a file or is the input itself.
TEST(SigningRun, AFaultySignatureWritesNothing) {
    const std::string folder = scratchFolder();
    ASSERT_TRUE(writeFileText(folder + "in.txt", "to be signed\r\n"));
    ASSERT_TRUE(writeFileText(folder + "old.bin", "old output"));
    const int32_t serial = readSerialNumber();
    struct Case {
        const char* output;
        const char* before;  // the output's bytes before the run; "" when there is none
    } cases[] = {{"new.bin", ""}, {"old.bin", "old output"}, {"in.txt", "to be signed\r\n"}};
    for (const Case& c : cases) {
        SigningRequest request;
        request.keyPath = folder + "key.key";
        request.inputPath = folder + "in.txt";
        request.outputPath = folder + c.output;
        int exitCode = 0;
        request.signatureHooks.beforeCheck = [](uint32_t s[32]) { s[0] ^= 1u; };
        {
            testing::internal::CaptureStdout();
            exitCode = runSigning(testcerts::testKey(0), request, CliSettings{});
            const std::string printed = testing::internal::GetCapturedStdout();
            EXPECT_NE(printed.find("Error Signing file."), std::string::npos) << c.output;
        }
        EXPECT_EQ(exitCode, kExitSigningFailed) << c.output;
        if (*c.before == '\0') {
            EXPECT_FALSE(platform::fileExists(request.outputPath)) << c.output;
        } else {
            EXPECT_EQ(readFileText(request.outputPath), c.before) << c.output;
        }
        EXPECT_EQ(readSerialNumber(), serial);
    }
    EXPECT_TRUE(platform::findFiles(folder, "qvn*").empty()) << "no working copy left";

    // Without the fault the same run signs.
    SigningRequest request;
    request.keyPath = folder + "key.key";
    request.inputPath = folder + "in.txt";
    request.outputPath = folder + "new.bin";
    testing::internal::CaptureStdout();
    EXPECT_EQ(runSigning(testcerts::testKey(0), request, CliSettings{}), kExitSigned);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(platform::fileExists(request.outputPath));
}
