/*
 * Follows a verification result from the arguments to the printed answer: arguments become
 * VerifyOptions, a report becomes a FileVerdict through judgeFile, and that verdict is rendered by
 * textReport or jsonReport. Signed samples are built in memory with sign and checked with
 * verifyBytes, so a test can damage or extend the bytes in between. The exit codes of several
 * files are then folded into one with combinedExitCode. The remaining tests guard the output
 * itself, where names and signer text taken from a file must not reach the terminal or the JSON
 * unescaped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/verify/signed_files.h"
#include "verify/cli/json_report.h"
#include "verify/cli/text_report.h"
#include "verify/cli/file_verdict.h"
#include "verify/cli/verify_options.h"

using namespace testverify;

// Problems are reported in the returned options, next to whatever was parsed before them. In {"a",
// "--trusted"} the file "a" is kept and the missing value is named, while {"-x", "a"} stops at the
// unknown option, so "a" is not collected. A lone "-" counts as a file, and after "--" even "-q"
// does. --help and --version lift the need for a file, so neither gives "no file given".
TEST(VerifyCli, CommandLine) {
    struct Case {
        std::vector<std::string> args;
        bool quiet, json, help;
        std::string trusted;
        std::vector<std::string> files;
        std::string problem;
    } cases[] = {
        {{"a", "b"}, false, false, false, "", {"a", "b"}, ""},
        {{"-", "a"}, false, false, false, "", {"-", "a"}, ""},
        {{"--version"}, false, false, false, "", {}, ""},
        {{"-q", "--json", "a"}, true, true, false, "", {"a"}, ""},
        {{"--trusted", "t.txt", "a"}, false, false, false, "t.txt", {"a"}, ""},
        {{"--trusted=t.txt", "--", "-q"}, false, false, false, "t.txt", {"-q"}, ""},
        {{"--help"}, false, false, true, "", {}, ""},
        {{}, false, false, false, "", {}, "no file given"},
        {{"-x", "a"}, false, false, false, "", {}, "unknown option -x"},
        {{"a", "--trusted"}, false, false, false, "", {"a"}, "--trusted needs a value"},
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
    // An empty list is not the same as no list. With nullptr trust is not judged and a good
    // signature stays valid; with a list that lacks the signature's id the same report becomes
    // untrusted.
    const TrustedList none;
    const TrustedList own{{valid.signatureId}, {}, {}};
    struct Case {
        VerifyReport report;
        const TrustedList* trusted;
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
    // The same report object serves three rows, so the differences between them come from the
    // trusted list alone. The appended "x" row is given the list that does contain the signer,
    // which shows that trust cannot soften an invalid result.
    for (const Case& c : cases) {
        FileVerdict v = judgeFile("f", c.report, c.trusted);
        EXPECT_EQ(v.exitCode, c.exitCode) << c.result;
        EXPECT_EQ(v.result, c.result);
        const std::string text = textReport(v);
        // Only the first line is compared, since further lines carry signer details. If the text
        // had no newline, find would give npos and substr would return the whole text.
        EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine);
        // The searched text has no blank after the colon, so the report has to stay in this
        // compact form.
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
    // Both signer fields carry terminal sequences: the first would clear the screen, the second
    // would set the window title. The file name below holds an escape byte too, so the search
    // covers every place where foreign text is printed in this report.
    f.certificate = signerBlock("Eve\x1b[2J", "line\x1b]0;x\x07");
    FileVerdict v = judgeFile("f\x1b", verifyBytes(sign(f)), nullptr);
    const std::string text = textReport(v);
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    // The control byte is replaced by one "?" and the harmless rest is kept, so the reader can
    // still see that something was there.
    EXPECT_NE(text.find("Eve?[2J"), std::string::npos) << text;
}

// A file that does not verify decides the run whatever else is listed, so a forged file cannot
// hide behind an unsigned, unreadable or untrusted one.
TEST(VerifyCli, SeveralFilesExitByPrecedenceNotByNumber) {
    struct Case {
        std::vector<int> codes;
        int exitCode;
    } cases[] = {
        {{}, kExitValid},
        {{kExitValid, kExitValid}, kExitValid},
        {{kExitInvalid, kExitUntrusted}, kExitInvalid},
        {{kExitUntrusted, kExitInvalid}, kExitInvalid},
        {{kExitInvalid, kExitUnsigned}, kExitInvalid},
        {{kExitError, kExitInvalid, kExitValid}, kExitInvalid},
        {{kExitUnsigned, kExitError}, kExitError},
        {{kExitUntrusted, kExitUnsigned}, kExitUnsigned},
        {{kExitValid, kExitUntrusted}, kExitUntrusted},
    };
    for (const Case& c : cases) {
        // Starts from kExitValid, the weakest code, which is also the result for an empty list.
        // The order from strongest to weakest is invalid, error, unsigned, untrusted, valid. For
        // error, invalid, valid the running code goes valid, error, invalid and then stays
        // invalid.
        int code = kExitValid;
        for (int next : c.codes) code = combinedExitCode(code, next);
        EXPECT_EQ(code, c.exitCode) << ::testing::PrintToString(c.codes);
    }
}

TEST(VerifyCli, EveryVerdictHasItsTexts) {
    // The list is written out by hand, so a new Verdict has to be added here before its texts are
    // checked.
    const Verdict all[] = {
        Verdict::Valid,   Verdict::Untrusted, Verdict::Changed,  Verdict::DataAfterSignature,
        Verdict::Revoked, Verdict::Unsigned,  Verdict::ReadError};
    for (Verdict v : all) {
        const VerdictText& t = verdictText(v);
        EXPECT_NE(std::string(t.name), "");
        EXPECT_NE(std::string(t.label), "");
        EXPECT_NE(std::string(t.line), "");
    }
    SignedFile f;
    f.content = "content\r\n";
    // The two flags matter for a good signature: the last check below turns a valid report into
    // Untrusted with true, false. Here both are false, so the verdict comes from the report alone.
    EXPECT_EQ(verdictOf(verifyBytes(sign(f) + "x"), false, false), Verdict::DataAfterSignature);
    std::string changed = sign(f);
    // Overwrites one byte without changing the length, so the result is Changed and not
    // DataAfterSignature.
    changed[0] = 'C';
    EXPECT_EQ(verdictOf(verifyBytes(changed), false, false), Verdict::Changed);
    EXPECT_EQ(verdictOf(verifyBytes(sign(f)), true, false), Verdict::Untrusted);
}

// C1 controls (U+009B is a terminal's CSI) are replaced as UTF-8 and as bare bytes; letters whose
// UTF-8 holds the same byte values stay.
TEST(VerifyCli, C1ControlsAreNotPrinted) {
    SignedFile f;
    f.content = "content\r\n";
    // The literals are split because a hex escape takes as many hex digits as follow: "\x9B2J"
    // would read the 2 as part of the number. The sample holds U+009B as UTF-8, a bare 0x9B, the
    // letter C4 9B and a bare 0xE9; only the first two are controls.
    f.certificate = signerBlock(
        "Eve\xC2\x9B"
        "2J \x9B"
        "2J \xC4\x9B \xE9",
        "line \xC2\x85 end");
    const std::string text = textReport(judgeFile("f\xC2\x9B", verifyBytes(sign(f)), nullptr));
    EXPECT_EQ(text.find("\xC2\x9B"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xC2\x85"), std::string::npos) << text;
    // The two bytes C2 9B form one character and so give one "?", not two.
    EXPECT_NE(text.find("f?: valid"), std::string::npos) << text;
    EXPECT_NE(text.find("Eve?2J ?2J \xC4\x9B \xE9"), std::string::npos) << text;
    EXPECT_NE(text.find("| line ? end"), std::string::npos) << text;
    // JSON escapes the character by its code point, so the lead byte C2 does not appear in the
    // result.
    EXPECT_EQ(jsonString("a\xC2\x9B"), "\"a\\u009B\"");
}

TEST(VerifyCli, AnEmptySignerInformationIsSaidToBeEmpty) {
    SignedFile f;
    f.content = "content\r\n";
    f.certificate = signerBlock("", "");
    const std::string text = textReport(judgeFile("f", verifyBytes(sign(f)), nullptr));
    // The newline at the end of the searched text matters: it proves that the placeholder, and
    // below the name "Alice", is the last thing on its line when the second field is empty.
    EXPECT_NE(text.find("signer (not notarized, the signer's own statement): (no signer "
                        "information)\n"),
              std::string::npos)
        << text;
    f.certificate = signerBlock("Alice", "");
    EXPECT_NE(
        textReport(judgeFile("f", verifyBytes(sign(f)), nullptr)).find("own statement): Alice\n"),
        std::string::npos);
}
