#include <gtest/gtest.h>

#include "batch/batch_inputs.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/scratch.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// "a|b" with the platform's separator.
std::string p(std::string path) {
    for (char& c : path) {
        if (c == '|') c = platform::pathSeparator();
    }
    return path;
}

std::string describe(const BatchInputs& inputs) {
    std::string text;
    for (const BatchFile& f : inputs.files) {
        text +=
            f.input + " -> " + f.output + (f.problem.empty() ? "" : " [" + f.problem + "]") + "\n";
    }
    return text;
}

}  // namespace

// A folder's files mirror under the output folder; the output folder inside it is left out, so a
// second run does not sign its own outputs.
TEST(BatchInputs, FoldersMirrorUnderTheOutputFolder) {
    const std::string root = scratchFolder();
    ASSERT_TRUE(platform::createFolder(root + "in"));
    ASSERT_TRUE(platform::createFolder(root + p("in|sub")));
    ASSERT_TRUE(platform::createFolder(root + p("in|out")));
    ASSERT_TRUE(writeFileText(root + p("in|a.txt"), "a"));
    ASSERT_TRUE(writeFileText(root + p("in|sub|b c.txt"), "b"));
    ASSERT_TRUE(writeFileText(root + p("in|out|a.txt"), "signed before"));
    const std::string in = root + "in";
    const std::string out = root + p("in|out");

    BatchInputs all = collectBatchInputs({in}, true, OutputChoice::Folder, out);
    EXPECT_EQ(describe(all), in + p("|a.txt -> ") + out + p("|a.txt\n") + in +
                                 p("|sub|b c.txt -> ") + out + p("|sub|b c.txt\n"));
    BatchInputs top =
        collectBatchInputs({in + platform::pathSeparator()}, false, OutputChoice::Folder, out);
    ASSERT_EQ(top.files.size(), 1u) << "without -r no subfolder" << describe(top);

    // A file given by name goes to the output folder itself; a second with the same output, a
    // missing name and a folder given twice are named with their problem.
    BatchInputs named = collectBatchInputs(
        {root + p("in|sub|b c.txt"), root + p("in|a.txt"), root + p("in|out|a.txt"), root + "gone"},
        false, OutputChoice::Folder, root + "o");
    ASSERT_EQ(named.files.size(), 4u);
    EXPECT_EQ(named.files[0].output, root + p("o|b c.txt"));
    EXPECT_EQ(named.files[0].problem, "");
    EXPECT_EQ(named.files[1].problem, "");
    EXPECT_EQ(named.files[2].problem, "another input has the same output: " + root + p("o|a.txt"));
    EXPECT_EQ(named.files[3].problem, "not found");

    BatchInputs inPlace =
        collectBatchInputs({root + p("in|a.txt"), in}, false, OutputChoice::InPlace, "");
    ASSERT_EQ(inPlace.files.size(), 2u);
    EXPECT_EQ(inPlace.files[0].output, root + p("in|a.txt"));
    EXPECT_NE(inPlace.files[1].problem, "") << "the same file twice is signed once";
}

TEST(BatchInputs, ListFiles) {
    const std::string root = scratchFolder();
    ASSERT_TRUE(writeFileText(root + "a.txt", "a"));
    ASSERT_TRUE(writeFileText(root + "b.txt", "b"));
    ASSERT_TRUE(
        writeFileText(root + "list", root + "a.txt\r\n\r\n" + root + "missing\n" + root + "b.txt"));
    BatchInputs listed =
        collectBatchInputs({"@" + root + "list"}, false, OutputChoice::InPlace, "");
    EXPECT_EQ(listed.error, "");
    ASSERT_EQ(listed.files.size(), 3u) << describe(listed);
    EXPECT_EQ(listed.files[0].input, root + "a.txt");
    EXPECT_EQ(listed.files[1].problem, "not found");
    EXPECT_EQ(listed.files[2].input, root + "b.txt") << "the last line needs no line end";

    BatchInputs missing = collectBatchInputs({root + "a.txt", "@" + root + "nolist"}, false,
                                             OutputChoice::InPlace, "");
    EXPECT_EQ(missing.error, "The list file cannot be read: " + root + "nolist");
    ASSERT_TRUE(writeFileText(root + "long", std::string(5000, 'x') + "\n"));
    EXPECT_NE(collectBatchInputs({"@" + root + "long"}, false, OutputChoice::InPlace, "").error,
              "");
}

#ifndef _WIN32
// Inside a folder a link is taken only when it leads to a file inside it; links to folders are
// never descended into, so a loop or a link to the system's folders adds nothing.
TEST(BatchInputs, LinksThatLeaveTheFolderAreNotFollowed) {
    const std::string root = scratchFolder();
    ASSERT_TRUE(platform::createFolder(root + "in"));
    ASSERT_TRUE(platform::createFolder(root + "in/sub"));
    ASSERT_TRUE(writeFileText(root + "in/a.txt", "a"));
    ASSERT_TRUE(writeFileText(root + "secret", "outside"));
    ASSERT_EQ(::symlink((root + "in/a.txt").c_str(), (root + "in/inside").c_str()), 0);
    ASSERT_EQ(::symlink((root + "secret").c_str(), (root + "in/outside").c_str()), 0);
    ASSERT_EQ(::symlink("..", (root + "in/sub/up").c_str()), 0);
    ASSERT_EQ(::symlink(root.c_str(), (root + "in/top").c_str()), 0);
    BatchInputs found = collectBatchInputs({root + "in"}, true, OutputChoice::Folder, root + "out");
    EXPECT_EQ(describe(found), root + "in/a.txt -> " + root + "out/a.txt\n" + root +
                                   "in/inside -> " + root + "out/inside\n");
    EXPECT_EQ(found.notes.size(), 3u);
    // The scratch folder's removal would follow the folder links.
    for (const char* link : {"in/inside", "in/outside", "in/sub/up", "in/top"}) {
        ::unlink((root + link).c_str());
    }
}
#endif
