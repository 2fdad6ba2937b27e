/*
 * Runs argument lists through parseBatchCommandLine, which returns an empty text on success and
 * otherwise the message for the fault. One test compares only that text over a table of command
 * lines; the other parses one long line and checks what it left in BatchOptions.
 */
#include <gtest/gtest.h>

#include "batch/batch_options.h"

// Each command line either parses or names its fault; the first fault is the one named.
TEST(BatchOptions, CommandLines) {
    struct Case {
        std::vector<std::string> arguments;
        const char* error;  // "" when it parses
    } cases[] = {
        {{"-o", "out", "a"}, ""},
        {{"--in-place", "-r", "dir"}, ""},
        {{"-oout", "-j", "3", "-t", "@list"}, ""},
        {{"a"}, "say where the signed files go: -o OUTDIR or --in-place"},
        {{"-o", "out", "--in-place", "a"}, "-o and --in-place exclude each other"},
        {{"-o", "out"}, "no file, folder or @list given"},
        {{"-o", "out", "-t", "-b", "a"}, "-t, -b and --text-ext exclude each other"},
        {{"-o", "out", "-j", "0", "a"}, "-j needs a number from 1 to 9999"},
        {{"-o", "out", "-jx", "a"}, "-j needs a number from 1 to 9999"},
        {{"-o", "out", "--bogus", "a"}, "unknown option: --bogus"},
        {{"-o", "out", "-x", "a"}, "unknown option: -x"},
        {{"a", "-o"}, "option -o needs a value"},
        {{"--in-place", "--", "-t", "--json"}, ""},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that an output choice or text option from one line cannot clash
        // with the next.
        BatchOptions options;
        std::string joined;
        for (const std::string& a : c.arguments) joined += a + " ";
        EXPECT_EQ(parseBatchCommandLine(c.arguments, options), c.error) << joined;
    }
}

TEST(BatchOptions, Values) {
    BatchOptions o;
    // Stops the test on a fault, since the fields below count only after a full parse.
    ASSERT_EQ(parseBatchCommandLine(
                  {"-kfirst.key", "-k", "second.key", "-p", "a phrase", "-j", "12", "--text-ext",
                   ".TXT;htm, md", "-o", "out dir", "-q", "--json", "x", "--", "-r"},
                  o),
              "");
    // A repeated -k replaces the earlier value, whether attached or separate.
    EXPECT_EQ(o.keyFile, "second.key");
    EXPECT_TRUE(o.hasPassPhrase);
    EXPECT_EQ(o.passPhrase, "a phrase");
    EXPECT_EQ(o.jobs, 12u);
    EXPECT_EQ(o.text, TextChoice::ByList);
    // From ".TXT;htm, md": semicolon and comma both separate, the blank goes, missing dots are
    // added, case stays and each entry ends with a semicolon.
    EXPECT_EQ(o.textExtensions, ".TXT;.htm;.md;");
    EXPECT_EQ(o.output, OutputChoice::Folder);
    EXPECT_EQ(o.outputFolder, "out dir");
    EXPECT_TRUE(o.quiet && o.json);
    EXPECT_FALSE(o.recurse) << "-r after -- is an input";
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"x", "-r"}));
    wipeBatchPassPhrase(o);
    EXPECT_TRUE(o.passPhrase.empty());

    BatchOptions help;
    EXPECT_NE(parseBatchCommandLine({"--help"}, help), "") << "a usage fault all the same";
    EXPECT_TRUE(help.help);
}
