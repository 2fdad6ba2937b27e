/*
 * Checks that the batch signer and the console signer agree, and that a batch run accounts for its
 * files, serial numbers and output lines. The first test sends the same input through runSigning
 * and then runBatch with serial, clock and file times pinned, and compares the two outputs. The
 * second mixes good files with three kinds of failure and reads the results, the printed report
 * and the stored serial number. The stored serial number is state shared by both signers, so each
 * test sets it before a run. The last test formats JSON lines without signing anything.
 */
#include <gtest/gtest.h>

#include "batch/batch_report.h"
#include "batch/batch_run.h"
#include "certs/certificate_list.h"
#include "cli/cli_settings.h"
#include "cli/key_unlock.h"
#include "cli/signed_copy.h"
#include "cli/signing_run.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "tests/certs/certificate_issuer.h"
#include "tests/certs/test_keys.h"
#include "tests/support/scratch.h"

namespace {

// Builds a plan that signs as runSigning does with the same key and settings. The extension list
// must agree with the console request below, which turns text mode on for names containing .txt;
// otherwise the two outputs could not be compared byte by byte. The context is given stderr, which
// captured() does not redirect.
BatchPlan planFor(const SignatureKey& key, const std::string& keyPath, const CliSettings& settings,
                  std::vector<BatchFile> files) {
    BatchPlan plan;
    plan.files = std::move(files);
    plan.text = TextChoice::BySettings;
    plan.textExtensions = ".txt;";
    // Several workers, so that the input-order checks on results and report mean something.
    plan.jobs = 3;
    plan.scratchFolder = scratchFolderOf(settings);
    plan.context = consoleSigningContext(key, keyPath, settings, stderr);
    return plan;
}

// Returns what the callback prints to standard output. GoogleTest allows one stdout capture at a
// time, so a callback must not call captured() again. Results other than text leave through
// variables the callback captures by reference, as exitCode does below.
std::string captured(const std::function<void()>& run) {
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

// For the same key, serial and time stamp, vanesign writes what vanecli writes, byte for byte,
// with the signer information and, once the key has a certificate list, notarized.
TEST(BatchRun, TheSameFileAsTheConsoleSigner) {
    const std::string root = scratchFolder();
    const SignatureKey& key = testcerts::testKey(0);
    CliSettings settings;
    settings.unnotaName = "Ann Author";
    settings.unnotaXInfo = "Main St. 1";
    settings.tempDir = root;
    ASSERT_TRUE(platform::createFolder(root + "cli"));
    ASSERT_TRUE(platform::createFolder(root + "batch"));
    // The order of the names matters: the certificate list is written when the loop reaches
    // notarized.txt and then stays, so the first two files are signed without a list and the last
    // two with one.
    for (const char* name : {"readme.txt", "data.bin", "notarized.txt", "notarized.bin"}) {
        if (std::string(name) == "notarized.txt") {
            ASSERT_TRUE(writeFileText(
                certificateListPathFor(root + "key.key"),
                testcerts::certificateFor(key, testcerts::testKey(1), 7, "Test Notary",
                                          "Ann Author", "Known to us", 1300000000)));
        }
        ASSERT_TRUE(writeFileText(root + name, std::string("some text\r\n  and more\r\n") + name));
        ASSERT_TRUE(writeSerialNumber(41));
        platform::FileTimes times;
        // All three times are pinned so that the file details seen by both signers are equal.
        times.creation = times.lastAccess = times.lastWrite =
            platform::fileTimeFromUnix(1400000000);
        ASSERT_TRUE(platform::setFileTimes(root + name, times));
        SigningRequest request;
        // No file is written under this path. The key is passed in directly, and the path serves
        // to derive the place of the certificate list.
        request.keyPath = root + "key.key";
        request.inputPath = root + name;
        request.outputPath = root + "cli" + platform::pathSeparator() + name;
        request.textMode = std::string(name).find(".txt") != std::string::npos;
        request.now = [] { return int64_t{1500000000}; };
        int exitCode = -1;
        captured([&] { exitCode = runSigning(key, request, settings); });
        ASSERT_EQ(exitCode, kExitSigned);

        // Puts the stored number back so that the batch signs with the serial the console run was
        // given. The stored value is the next one to hand out: the batch uses 41 and leaves 42.
        ASSERT_TRUE(writeSerialNumber(41));
        // The first run's read may have moved the input's access time, which the trailer records.
        ASSERT_TRUE(platform::setFileTimes(root + name, times));
        BatchFile file{root + name, root + "batch" + platform::pathSeparator() + name, ""};
        BatchPlan plan = planFor(key, root + "key.key", settings, {file});
        // rfind with position 0 can match at the start of the name alone, so this is a prefix
        // test: the plan's list must be empty for readme.txt and data.bin and filled for the two
        // notarized names.
        EXPECT_EQ(plan.context.certificateList.empty(),
                  std::string(name).rfind("notarized", 0) != 0)
            << name;
        // The same fixed clock as the console request; a differing time stamp would make the
        // outputs differ.
        plan.now = request.now;
        std::vector<FileResult> results;
        captured([&] { exitCode = runBatch(plan, stdout, &results); });
        ASSERT_EQ(exitCode, 0);
        EXPECT_EQ(results[0].serial, 41u);
        EXPECT_EQ(readSerialNumber(), 42);
        EXPECT_EQ(readFileText(request.outputPath), readFileText(file.output)) << name;
        EXPECT_EQ(readFileBytes(request.outputPath), readFileBytes(file.output)) << name;
    }
}

// The serial numbers are one block in input order; a file that cannot be signed keeps its number
// unused and named, and the others are signed all the same.
TEST(BatchRun, SerialNumbersAndFailures) {
    const std::string root = scratchFolder();
    const SignatureKey& key = testcerts::testKey(0);
    CliSettings settings;
    settings.unnotaName = "Ann";
    // Working files go to root, which is why the two searches at the end of this test look there.
    settings.tempDir = root;
    ASSERT_TRUE(writeSerialNumber(100));
    std::vector<BatchFile> files;
    for (int i = 0; i < 6; ++i) {
        const std::string name = root + "f" + std::to_string(i) + ".bin";
        ASSERT_TRUE(writeFileText(name, "file " + std::to_string(i)));
        files.push_back({name, root + "o" + std::to_string(i) + ".bin", ""});
    }
    // Index 2 fails on its input and index 4 on its output. Both are in the list with an empty
    // third field, so they still take a number.
    platform::deleteFile(files[2].input);                  // vanished after it was listed
    ASSERT_TRUE(platform::createFolder(files[4].output));  // a folder under the output's name
    // A filled third field marks an entry refused before the run. It gets a result, the seventh,
    // but no serial number.
    files.push_back({root + "listed", root + "listed.out", "not found"});
    BatchPlan plan = planFor(key, root + "key.key", settings, files);
    std::vector<FileResult> results;
    int exitCode = -1;
    const std::string out = captured([&] { exitCode = runBatch(plan, stdout, &results); });
    EXPECT_EQ(exitCode, kExitSomeNotSigned);
    // An ASSERT, since the loop and the checks after it index into results.
    ASSERT_EQ(results.size(), 7u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(results[i].serial, 100u + i);
        const bool fails = i == 2 || i == 4;
        EXPECT_EQ(results[i].status, fails ? FileStatus::Failed : FileStatus::Signed) << i;
        // For index 4 a folder exists under this name, so the check also relies on fileExists
        // answering false for a folder.
        EXPECT_EQ(platform::fileExists(files[i].output), !fails) << i;
    }
    EXPECT_FALSE(results[6].hasSerial) << "refused before the run: no number";
    // Six of the seven entries took a number, 100 to 105, so 106 is next even though two of them
    // went unused.
    EXPECT_EQ(readSerialNumber(), 106);
    EXPECT_NE(out.find("FAILED " + files[2].input + ": the input file is not found\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("FAILED " + files[4].input + ": the output names a folder\n"),
              std::string::npos);
    EXPECT_NE(out.find("OK " + files[5].input + " -> " + files[5].output + " (serial 105)\n"),
              std::string::npos);
    // Failed are indexes 2, 4 and 6. The four signed inputs hold six characters each, such as
    // "file 0", which gives 24 bytes.
    EXPECT_NE(out.find("Signed: 4, failed: 3, not done: 0, bytes: 24, seconds: "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Serial numbers left unused: 102, 104\n"), std::string::npos) << out;
    // Results come in input order, whatever order the workers finish in.
    EXPECT_LT(out.find(files[0].input), out.find(files[1].input));
    EXPECT_LT(out.find(files[4].input), out.find(files[5].input));
    EXPECT_TRUE(platform::findFiles(root, "qvn*").empty()) << "no working copy left";
    EXPECT_TRUE(platform::findFiles(root, "nci*").empty()) << "no signer information left";
}

TEST(BatchRun, JsonLines) {
    // Quote and backslash get a backslash; control characters become four-digit escapes, the line
    // feed included.
    EXPECT_EQ(jsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\u000a\\u0001\"");
    EXPECT_EQ(jsonString("\xc3\xa9t\xc3\xa9"), "\"\xc3\xa9t\xc3\xa9\"");
    // Each byte that is not part of a valid sequence gets its own replacement: 0xFF can't occur in
    // UTF-8, and 0xC3 is a lead byte with nothing after it.
    EXPECT_EQ(jsonString("bad \xff\xc3"), "\"bad \\ufffd\\ufffd\"") << "always valid UTF-8";
    BatchFile file{"in put", "out", ""};
    FileResult result;
    result.status = FileStatus::Failed;
    result.serial = 7;
    result.hasSerial = true;
    result.reason = "signing failed";
    // The last argument selects the JSON form; the line carries its own line feed.
    const std::string line = fileResultLine(file, result, true);
    EXPECT_EQ(line,
              "{\"input\": \"in put\", \"output\": \"out\", \"status\": \"failed\", \"serial\": 7, "
              "\"reason\": \"signing failed\"}\n");
}
