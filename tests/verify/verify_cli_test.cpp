#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/verify/signed_files.h"
#include "verify/cli/json_report.h"
#include "verify/cli/text_report.h"
#include "verify/cli/verdict.h"
#include "verify/cli/verify_options.h"

using namespace testverify;

TEST(VerifyCli, CommandLine) {
    struct Case {
        std::vector<std::string> args;
        bool quiet, json, help;
        std::string trusted;
        std::vector<std::string> files;
        std::string problem;
    } cases[] = {
        {{"a", "b"}, false, false, false, "", {"a", "b"}, ""},
        {{"-q", "--json", "a"}, true, true, false, "", {"a"}, ""},
        {{"--trusted", "t.txt", "a"}, false, false, false, "t.txt", {"a"}, ""},
        {{"--trusted=t.txt", "--", "-q"}, false, false, false, "t.txt", {"-q"}, ""},
        {{"--help"}, false, false, true, "", {}, ""},
        {{}, false, false, false, "", {}, "no file given"},
        {{"-x", "a"}, false, false, false, "", {}, "unknown option -x"},
        {{"a", "--trusted"}, false, false, false, "", {"a"}, "--trusted needs a file"},
    };
    for (const Case& c : cases) {
        VerifyOptions o = parseVerifyCommandLine(c.args);
        EXPECT_EQ(o.quiet, c.quiet);
        EXPECT_EQ(o.json, c.json);
        EXPECT_EQ(o.help, c.help);
        EXPECT_EQ(o.trustedFile, c.trusted);
        EXPECT_EQ(o.files, c.files);
        EXPECT_EQ(o.problem, c.problem);
    }
}

TEST(VerifyCli, VerdictsAndTheirExitCodes) {
    SignedFile f;
    f.content = "content\r\n";
    const VerifyReport valid = verifyBytes(sign(f));
    const std::vector<std::string> none;
    const std::vector<std::string> own{valid.signatureId};
    struct Case {
        VerifyReport report;
        const std::vector<std::string>* trusted;
        int exitCode;
        std::string result;
        std::string firstLine;
    } cases[] = {
        {valid, nullptr, kExitValid, "valid", "f: valid"},
        {valid, &own, kExitValid, "valid", "f: valid"},
        {valid, &none, kExitUntrusted, "untrusted", "f: valid, untrusted"},
        {verifyBytes(sign(f) + "x"), &own, kExitInvalid, "invalid",
         "f: INVALID: data after the signature"},
        {verifyBytes("plain"), nullptr, kExitUnsigned, "unsigned",
         "f: not signed: no signature trailer"},
        {verifySignedFile(scratchFolder() + "missing", kNow), nullptr, kExitError, "error",
         "f: error: no such file"},
    };
    for (const Case& c : cases) {
        FileVerdict v = judgeFile("f", c.report, c.trusted);
        EXPECT_EQ(v.exitCode, c.exitCode) << c.result;
        EXPECT_EQ(v.result, c.result);
        const std::string text = textReport(v);
        EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine);
        EXPECT_NE(jsonReport(v).find("\"result\":\"" + c.result + "\""), std::string::npos);
    }
}

TEST(VerifyCli, JsonStringsAreValidUtf8AndEscaped) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\r\nnext\ttab\x01", "\"line\\r\\nnext\\ttab\\u0001\""},
        {"caf\xC3\xA9 \xE2\x82\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
        {"latin \xE9 cut \xC3", "\"latin \\u00E9 cut \\u00C3\""},
        {"overlong \xC0\xAF surrogate \xED\xA0\x80",
         "\"overlong \\u00C0\\u00AF surrogate \\u00ED\\u00A0\\u0080\""},
    };
    for (const Case& c : cases) EXPECT_EQ(jsonString(c.in), c.out);
}

TEST(VerifyCli, ControlBytesFromTheFileAreNotPrinted) {
    SignedFile f;
    f.content = "content\r\n";
    f.certificate = signerBlock("Eve\x1b[2J", "line\x1b]0;x\x07");
    FileVerdict v = judgeFile("f\x1b", verifyBytes(sign(f)), nullptr);
    const std::string text = textReport(v);
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    EXPECT_NE(text.find("Eve?[2J"), std::string::npos) << text;
}
