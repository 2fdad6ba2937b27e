#include <gtest/gtest.h>

#include "cli/options.h"

TEST(CliOptions, ParsesOptionsAndFileArguments) {
    CliOptions o = parseCommandLine({"-kfirst.key", "-Psecret", "-Ksecond.key", "-t", "in", "out"});
    EXPECT_EQ(o.keyFile, "second.key");
    EXPECT_TRUE(o.hasPassPhrase);
    EXPECT_EQ(o.passPhrase, "secret");
    EXPECT_TRUE(o.textMode);
    EXPECT_EQ(o.files, (std::vector<std::string>{"in", "out"}));
}

TEST(CliOptions, AnythingElseIsAFileArgument) {
    CliOptions o = parseCommandLine({"-tx", "-x", "-T", "a file with spaces"});
    EXPECT_TRUE(o.textMode);
    EXPECT_FALSE(o.hasPassPhrase);
    EXPECT_EQ(o.files, (std::vector<std::string>{"-tx", "-x", "a file with spaces"}));
    EXPECT_TRUE(parseCommandLine({"-p", "a", "b"}).hasPassPhrase);  // an empty pass phrase
    EXPECT_EQ(parseCommandLine({"-k", "a", "b"}).keyFile, "");
}
