/*
 * Passes argument lists to parseCommandLine and checks the resulting CliOptions. Arguments are
 * taken from left to right: a later key or pass phrase replaces an earlier one, and what is not
 * recognized as an option is kept in files in its given order. A "--" turns option parsing off for
 * the rest.
 */
#include <gtest/gtest.h>

#include "cli/options.h"

// Option letters work in either case, and the value follows the letter directly.
TEST(CliOptions, ParsesOptionsAndFileArguments) {
    CliOptions o = parseCommandLine({"-kfirst.key", "-Psecret", "-Ksecond.key", "-t", "in", "out"});
    EXPECT_EQ(o.keyFile, "second.key");
    EXPECT_TRUE(o.hasPassPhrase);
    EXPECT_EQ(o.passPhrase, "secret");
    EXPECT_TRUE(o.textMode);
    EXPECT_EQ(o.files, (std::vector<std::string>{"in", "out"}));
}

TEST(CliOptions, AnythingElseIsAFileArgument) {
    // "-T" is an option, but "-tx" is a file name: -t must stand alone.
    CliOptions o = parseCommandLine({"-tx", "-x", "-T", "a file with spaces"});
    EXPECT_TRUE(o.textMode);
    EXPECT_FALSE(o.hasPassPhrase);
    EXPECT_EQ(o.files, (std::vector<std::string>{"-tx", "-x", "a file with spaces"}));
    EXPECT_TRUE(parseCommandLine({"-p", "a", "b"}).hasPassPhrase);  // an empty pass phrase
    // A bare -k does not take "a" as its value.
    EXPECT_EQ(parseCommandLine({"-k", "a", "b"}).keyFile, "");
}

// The pass phrase lives in one buffer of the options, which a later -p and wipePassPhrase clear.
TEST(CliOptions, APassPhraseIsHeldOnceAndWiped) {
    CliOptions o = parseCommandLine({"-pfirst secret", "-psecond", "in", "out"});
    EXPECT_EQ(o.passPhrase, "second");
    EXPECT_TRUE(isPassPhraseOption("-Pxyz"));
    EXPECT_FALSE(isPassPhraseOption("-kxyz"));
    wipePassPhrase(o);
    EXPECT_TRUE(o.passPhrase.empty());
    EXPECT_TRUE(o.hasPassPhrase) << "given, even though no longer held";
}

TEST(CliOptions, LongOptionsAndTheEndOfOptions) {
    CliOptions o = parseCommandLine({"--bogus", "--help", "--other", "in", "out"});
    EXPECT_TRUE(o.help);
    EXPECT_FALSE(o.version);
    EXPECT_EQ(o.unknownOption, "--bogus") << "the first one is named";
    EXPECT_EQ(o.files, (std::vector<std::string>{"in", "out"}));
    EXPECT_TRUE(parseCommandLine({"--version"}).version);
    CliOptions after = parseCommandLine({"--", "--help", "-tx", "-t"});
    EXPECT_FALSE(after.help);
    EXPECT_FALSE(after.textMode);
    EXPECT_EQ(after.files, (std::vector<std::string>{"--help", "-tx", "-t"}));
    // A lone "-" is a file argument; the "--" itself is dropped.
    EXPECT_EQ(parseCommandLine({"-", "--"}).files, std::vector<std::string>{"-"});
}
