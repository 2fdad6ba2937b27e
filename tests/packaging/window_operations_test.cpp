// The four signing operations of the signing window run one signing step: they refuse the same
// keys and failures in the same words, and sign as the console signer does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/signing_window_context.h"
#include "certs/certificate_list.h"
#include "cli/cli_settings.h"
#include "cli/key_unlock.h"
#include "cli/signing_run.h"
#include "signer/add_files.h"
#include "packaging/self_extractor.h"
#include "packaging/sign_other_files.h"
#include "packaging/stub_key.h"
#include "packaging/zip_archive.h"
#include "crypto/des.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "signing/serial_number.h"
#include "tests/certs/certificate_issuer.h"
#include "tests/certs/test_keys.h"
#include "tests/signer/fixtures.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"
#include "tests/trailer/trailer_reader.h"

namespace {

constexpr int32_t kValidFrom = 946684800;  // 2000
constexpr int32_t kValidTo = 1893456000;   // 2030

enum class Operation { SignOther, SignedZip, SelfExtractor, SelfInstaller };

struct OperationCase {
    const char* name;
    Operation operation;
    const char* errorTitle;
    const char* signError;
    char sigBlock;
};

const OperationCase kOperations[] = {
    {"Sign Other Files", Operation::SignOther, "Error Creating Signing file", "Error Signing file.",
     'B'},
    {"signed ZIP", Operation::SignedZip, "Error Creating Signed ZIP Archive",
     "Error Signing zip file.", 'B'},
    {"self-extractor", Operation::SelfExtractor, "Error Creating Signing Self-Extractor",
     "Error Signing Self-Extractor.", 'X'},
    {"self-installer", Operation::SelfInstaller, "Error Creating Signing Self-Installer",
     "Error Signing Self-Installer.", 'X'},
};

// A Ui whose message dispatching can change the world while an operation is busy.
class BusyUi : public ui::ScriptedUi {
  public:
    std::function<void()> onDispatch;
    void dispatchWaitingMessages() override {
        ScriptedUi::dispatchWaitingMessages();
        if (onDispatch) onDispatch();
    }
};

// A signer with one key file, a file to sign, an archive, both stubs and a work folder of its own.
struct Bench {
    std::string root = scratchFolder();
    AppSettings settings = testSettings(root);
    BusyUi ui;
    std::string home = platform::currentDirectory();
    std::string input = root + p("files|readme.txt");
    std::string zip = root + p("files|a.zip");
    SignatureKey key;
    std::string lastLog;             // the window's log after the last run
    std::function<int64_t()> clock;  // the signers' clock, when not the real one

    explicit Bench(int32_t validFrom = kValidFrom, int32_t validTo = kValidTo)
        : key(testKeyRecord(0, validFrom, validTo)) {
        settings.DefZIPKeyFile = settings.SigFolder +
                                 writeTestKey(settings.SigFolder, 0, "secret", validFrom, validTo) +
                                 ".key";
        settings.SerialNumber = 7;
        settings.DefYourname = "Ann Author";  // the window composes the signer information
        settings.fileFilters = defaultFileFilters();
        settings.workFolder = root + p("work|");
        for (const char* folder : {"files", "out", "work", "console"}) {
            platform::createFolder(root + folder);
        }
        settings.DefZIPCurDir = root + p("files|");
        writeFileText(input, "Hello,\r\nworld.\r\n");
        writeFileText(zip, "PK\x05\x06 an archive");
        std::vector<uint8_t> stub(1001, 0x4D);
        desCbcEncrypt(builtInStubKey(), stub.data(), stub.size() / 8);
        writeFileBytes(root + "sfx.bin", stub);
        writeFileBytes(root + "sfi.bin", stub);
    }
    ~Bench() {
        setArchiveLog(nullptr);
        platform::setCurrentDirectory(home);
    }

    std::string outputOf(Operation operation) const {
        switch (operation) {
            case Operation::SignOther: return root + p("out|readme.txt");
            case Operation::SignedZip: return root + p("out|signed.zip");
            default: return root + p("out|a.exe");
        }
    }

    // Answers the operation's questions and runs it in a window of its own.
    void run(Operation operation) {
        SigningWindow w(ui, settings);
        if (clock) w.now = clock;
        w.open();
        ASSERT_TRUE(w.signatureUsable);
        ui.answerPassPhrase("secret");
        ui::FileDialogResult in, out;
        in.paths = {operation == Operation::SignOther ? input : zip};
        out.paths = {outputOf(operation)};
        if (operation != Operation::SignedZip) ui.answerFile(in);
        ui.answerFile(out);
        switch (operation) {
            case Operation::SignOther: signOtherFiles(packagingContextOf(w)); break;
            case Operation::SignedZip:
                w.filesText = "readme.txt";
                CreateSignedZipArchive(packagingContextOf(w));
                break;
            case Operation::SelfExtractor:
                ui.onDialog([](ui::DialogModel&) { return true; });
                MakeSelfExtractor(packagingContextOf(w));
                break;
            case Operation::SelfInstaller:
                ui.onDialog([](ui::DialogModel&) { return true; });
                MakeSelfInstaller(packagingContextOf(w));
                break;
        }
        EXPECT_FALSE(w.checking);
        EXPECT_TRUE(w.enabled(SigningControl::SignOther));
        lastLog = w.messagesText;
    }

    // The console signer's signed copy of the input, with the stored serial number.
    std::string signOnTheConsole() {
        SigningRequest request;
        request.keyPath = settings.DefZIPKeyFile;
        request.inputPath = input;
        request.outputPath = root + p("console|readme.txt");
        CliSettings cli;
        cli.unnotaName = settings.UnnotaName;
        cli.tempDir = root;
        if (clock) request.now = clock;
        testing::internal::CaptureStdout();
        EXPECT_EQ(runSigning(key, request, cli), kExitSigned);
        testing::internal::GetCapturedStdout();
        return request.outputPath;
    }
};

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const platform::FoundFile& f : platform::findFiles(folder, "*")) {
        if (f.name != "." && f.name != "..") names.push_back(f.name);
    }
    return names;
}

testtrailer::ReadTrailer trailerOf(const std::string& path) {
    testtrailer::ReadTrailer t;
    std::string bytes = readFileText(path);
    std::string problem = testtrailer::parseTrailer(bytes, t);
    if (problem.empty()) problem = testtrailer::checkTrailer(bytes, t);
    EXPECT_EQ(problem, "") << path;
    return t;
}

// A key outside its validity, and signer information that cannot be written (the work folder
// gone once the operation has put its file there), sign nothing, in the same words everywhere.
TEST(WindowOperations, RefuseAKeyOutsideItsValidityAndUnwritableSignerInformationAlike) {
    for (const OperationCase& c : kOperations) {
        SCOPED_TRACE(c.name);
        {
            Bench bench(kValidFrom, 1262304000);
            bench.run(c.operation);
            ASSERT_EQ(bench.ui.messages.size(), 1u);
            EXPECT_EQ(bench.ui.messages[0].text,
                      "The signature is not valid at this time. It is valid from Jan 01, 2000 "
                      "00:00:00 UTC to Jan 01, 2010 00:00:00 UTC.");
            EXPECT_EQ(bench.ui.messages[0].title, c.errorTitle);
            EXPECT_FALSE(platform::fileExists(bench.outputOf(c.operation)));
            EXPECT_EQ(bench.settings.SerialNumber, 7);
            EXPECT_EQ(storedSerialNumber(0), 0);
            EXPECT_TRUE(namesIn(bench.settings.workFolder).empty());
        }
        {
            Bench bench;
            const std::string work = bench.settings.workFolder;
            bench.ui.onDispatch = [&] {
                if (!namesIn(work).empty()) bench.settings.workFolder = bench.root + p("gone|");
            };
            bench.run(c.operation);
            ASSERT_EQ(bench.ui.messages.size(), 1u);
            EXPECT_EQ(bench.ui.messages[0].text,
                      std::string("The signer information cannot be written to the temporary "
                                  "folder.\n") +
                          c.signError);
            EXPECT_EQ(bench.ui.messages[0].title, c.errorTitle);
            EXPECT_FALSE(platform::fileExists(bench.outputOf(c.operation)));
            EXPECT_EQ(bench.settings.SerialNumber, 7);
            EXPECT_EQ(storedSerialNumber(0), 0);
            EXPECT_TRUE(namesIn(work).empty());
        }
    }
}

// Given the same key, certificates, serial number and time stamp, each operation's trailer is the
// console signer's but for the rows that differ by design: the file name (a ZIP and a
// self-extractor are signed under their work names), the attributes and times, the windowed
// signer's SC row and the self-extractors' executable mode.
TEST(WindowOperations, SignAsTheConsoleSignerDoes) {
    Bench bench;
    ASSERT_TRUE(writeFileText(
        certificateListPathFor(bench.settings.DefZIPKeyFile),
        testcerts::certificateFor(bench.key, testcerts::testKey(1), 5, "Brantoval Test Notary",
                                  "Ann Author", "Certificate <SERIALNUM>.", 1000000000)));
    bench.clock = [] { return int64_t{1500000000}; };
    for (const OperationCase& c : kOperations) {
        SCOPED_TRACE(c.name);
        clearSignerSettings();
        bench.settings.SerialNumber = 7;
        bench.run(c.operation);
        for (const ui::Message& m : bench.ui.messages) ADD_FAILURE() << m.title << ": " << m.text;
        EXPECT_EQ(bench.settings.SerialNumber, 8);
        EXPECT_EQ(storedSerialNumber(0), 8);
        ASSERT_TRUE(storeSerialNumber(7));
        const testtrailer::ReadTrailer a = trailerOf(bench.outputOf(c.operation));
        const testtrailer::ReadTrailer b = trailerOf(bench.signOnTheConsole());
        EXPECT_EQ(storedSerialNumber(0), 8);

        EXPECT_EQ(a.certBlock, 'C');
        EXPECT_EQ(b.certBlock, 'C');
        EXPECT_EQ(a.sigBlock, c.sigBlock);
        EXPECT_EQ(b.sigBlock, 'B');
        EXPECT_TRUE(a.scRow);
        EXPECT_FALSE(b.scRow);
        EXPECT_EQ(a.certificateBytes.substr(0, b.certificateBytes.size()), b.certificateBytes);
        EXPECT_TRUE(std::equal(a.modulus, a.modulus + 32, b.modulus));
        EXPECT_EQ(a.validFrom, b.validFrom);
        EXPECT_EQ(a.validTo, b.validTo);
        EXPECT_EQ(a.timeStamp, 1500000000u);
        EXPECT_EQ(b.timeStamp, a.timeStamp);
        EXPECT_EQ(a.serialNumber, 7u);
        EXPECT_EQ(b.serialNumber, a.serialNumber);
        if (c.operation == Operation::SignOther) {
            EXPECT_EQ(a.fileName, b.fileName);
        }
        EXPECT_TRUE(namesIn(bench.settings.workFolder).empty());
    }
}

// Unnotarized, every operation carries the user's signer information in the windowed form, and
// the console signer the same name in its own form.
TEST(WindowOperations, CarryTheSignerInformation) {
    Bench bench;
    bench.settings.DefPhone = "1";
    const std::string windowed =
        "-----Signer Information (Not notarized)-----V.1.0-----\r\nName:Ann Author\r\nPhone: "
        "1\r\n\r\n-----End Signer Information-----\r\n";
    for (const OperationCase& c : kOperations) {
        SCOPED_TRACE(c.name);
        bench.run(c.operation);
        const testtrailer::ReadTrailer t = trailerOf(bench.outputOf(c.operation));
        EXPECT_EQ(t.certBlock, 'U');
        EXPECT_EQ(t.certificateBytes.substr(0, windowed.size()), windowed);
    }
    const testtrailer::ReadTrailer console = trailerOf(bench.signOnTheConsole());
    EXPECT_EQ(bench.ui.messages.size(), 0u);
    const std::string named =
        "-----Signer Information (Not notarized)-----V.1.0-----\r\nName:Ann Author\r\n";
    EXPECT_EQ(console.certificateBytes.substr(0, named.size()), named);
    EXPECT_EQ(storedSerialNumber(0), 12);
}

// Without a name the signature states nobody: each operation says so in the log, and signs.
TEST(WindowOperations, WarnOfEmptySignerInformation) {
    const std::string warning =
        "WARNING - The signer information is empty: the signature names no signer.\r\n";
    for (const OperationCase& c : kOperations) {
        SCOPED_TRACE(c.name);
        Bench bench;
        bench.settings.DefYourname = "";
        bench.run(c.operation);
        EXPECT_TRUE(bench.ui.messages.empty());
        const std::string& log = bench.lastLog;
        EXPECT_NE(log.find(warning), std::string::npos) << log;
        EXPECT_EQ(trailerOf(bench.outputOf(c.operation)).certBlock, 'U');

        Bench named;
        named.run(c.operation);
        EXPECT_EQ(named.lastLog.find("WARNING"), std::string::npos) << named.lastLog;
    }
}

}  // namespace
