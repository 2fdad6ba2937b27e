/*
 * Checks the two option models behind the packaging dialogs without showing a dialog. The tests
 * call the setters as the dialog would, then accept(), which trims the texts, and look at the flag
 * byte and the list of texts that go into the package. For the installer, the delete option
 * governs the two wait conditions and the program name, so the order of the setter calls matters.
 */
#include "packaging/self_extractor_options.h"

#include <gtest/gtest.h>

namespace {

TEST(SelfInstallerOptionsTest, FlagsAndTextsOfTheCases) {
    struct Case {
        const char* what;
        bool deleteFiles;
        const char* setup;
        uint8_t flags;
        const char* waitText;
    };
    const Case cases[] = {
        {"Delete off, no setup program", false, "", 1, ""},
        {"Delete off, a setup program", false, "setup.exe", 3, ""},
        {"Delete on, both conditions, setup and name", true, "setup.exe", 15, "_isdel.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelfInstallerOptions o;
        // Switching off first makes the last case go through off and on again, which has to bring
        // the conditions and the default name back.
        o.setDeleteFiles(false);
        o.setDeleteFiles(c.deleteFiles);
        o.setSetupProgram(c.setup);
        o.accept();
        EXPECT_EQ(o.flags(), c.flags);
        auto texts = o.texts("ID", "Name");
        EXPECT_EQ(texts[0], "c:\\windows\\temp\\");
        EXPECT_EQ(texts[1], c.setup);
        // The name to wait for is the sixth text; it is empty while deleting is off.
        EXPECT_EQ(texts[5], c.waitText);
    }
}

TEST(SelfInstallerOptionsTest, DeleteAndConditionRules) {
    SelfInstallerOptions o;
    EXPECT_TRUE(o.conditionsEnabled() && o.waitProgramEnabled());
    o.setWaitForProgram(false);  // (2) off turns (1) on and disables the name
    EXPECT_TRUE(o.waitForSetup);
    EXPECT_FALSE(o.waitProgramEnabled());
    // Against the full value 15, bit 4 is gone: it goes with condition (2).
    EXPECT_EQ(o.flags(), 1 | 2 | 8);
    o.setWaitForSetup(false);  // (1) off while (2) is off turns (2) on
    EXPECT_TRUE(o.waitForProgram);
    EXPECT_TRUE(o.waitProgramEnabled());

    // A typed name does not survive: switching Delete off clears it, and switching it on brings
    // the default back instead of other.exe.
    o.setWaitProgram("other.exe");
    o.setDeleteFiles(false);
    EXPECT_FALSE(o.waitForSetup || o.waitForProgram || o.conditionsEnabled());
    EXPECT_EQ(o.waitProgram, "");
    o.setWaitForSetup(true);  // disabled while Delete is off
    EXPECT_FALSE(o.waitForSetup);
    o.setDeleteFiles(true);
    EXPECT_TRUE(o.waitForSetup && o.waitForProgram);
    EXPECT_EQ(o.waitProgram, "_isdel.exe");
}

TEST(SelfInstallerOptionsTest, LimitsAndTrimming) {
    SelfInstallerOptions o;
    o.setTitleText("  " + std::string(300, 't'));
    o.setSetupProgram("  go.exe  ");
    o.setWaitProgram(" w.exe ");
    o.accept();
    // Of the 302 characters, the two blanks and 252 letters remain.
    EXPECT_EQ(o.titleText.size(), 254u);
    EXPECT_EQ(o.titleText.substr(0, 3), "  t");  // the title is not trimmed
    EXPECT_EQ(o.setupProgram, "go.exe");
    EXPECT_EQ(o.waitProgram, "w.exe");
}

TEST(SelfExtractorOptionsTest, ProgramTextOnlyWhileItsBoxIsOn) {
    SelfExtractorOptions o;
    EXPECT_EQ(o.folder, "\\unzipped\\");
    EXPECT_EQ(o.flags(), 1);
    o.setStartProgram(true);
    // Set directly, not through the setters, so the trimming seen below has to come from accept().
    o.program = " readme.exe ";
    o.folder = "  C:\\out\\ ";
    o.accept();
    EXPECT_EQ(o.flags(), 3);
    auto on = o.texts("ID", "Name");
    EXPECT_EQ(on[0], "C:\\out\\");
    EXPECT_EQ(on[1], "readme.exe");
    EXPECT_EQ(on[2], SelfExtractorOptions::kInitialWelcome);

    o.setStartProgram(false);
    // The field may still hold text while its box is off; flags() and texts() go by the box.
    o.program = "typed anyway.exe";
    o.overwrite = false;
    EXPECT_EQ(o.flags(), 0);
    EXPECT_EQ(o.texts("ID", "Name")[1], "");
    o.setWelcome(std::string(300, 'w'));
    // The setter cuts the text itself, without waiting for accept().
    EXPECT_EQ(o.welcome.size(), 254u);
}

// Each typed text goes into the options block behind one length byte.
TEST(SelfExtractorOptionsTest, EveryTypedFieldIsLimited) {
    SelfExtractorOptions o;
    o.setFolder("C:\\" + std::string(300, 'f'));
    o.setStartProgram(true);
    o.setProgram(std::string(300, 'p'));
    o.accept();
    // 254 is below the 255 that one byte can count. The loop covers the ID and the name as well.
    for (const std::string& text : o.texts("ID", "Name")) EXPECT_LE(text.size(), 254u);
    EXPECT_EQ(o.folder.size(), 254u);
    EXPECT_EQ(o.program.size(), 254u);
}

}  // namespace
