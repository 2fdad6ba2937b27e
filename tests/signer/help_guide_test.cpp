// The user's guide that stands in for the help file: a section for every topic the windows open.
#include "signer/help_guide.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "packaging/sign_other_files.h"
#include "signer/help_topics.h"
#include "signer/help_window.h"

namespace {

// Every topic a window opens, with the guide's title of its section and a phrase of its text.
struct Topic {
    // Handed both to HelpWindow and to helpGuideSection, so one table drives the window test and
    // the section test.
    int topic;
    // Compared whole with sectionTitle, so a heading reworded in the guide has to be reworded here
    // too.
    const char* title;
    // Searched for in the decoded text, hence plain quotes and angle brackets here, and \n
    // wherever the window text breaks a line.
    const char* phrase;
};
// The tests loop over these rows only, so a new topic is checked once it gets a row. Two rows may
// not lead to the same section.
const Topic kTopics[] = {
    {kHelpContents, "Quorvane File Signer - User's Guide", "\n- Self-installer options\n"},
    {kHelpStepsWindow, "The steps window: Steps 1, 2 and 3",
     "\n\nStep 1: Generate a New Signature\nGenerates a digital signature"},
    {kHelpSigningWindow, "The signing window: creating signed files",
     "Use Another Signature\nChooses another signature"},
    {kHelpCertificateViewer, "Notary certificates", "\"<< Previous\" and \"Next >>\""},
    {kHelpSerialNumber, "Serial numbers", "\"Set Serial No.\" sets the number"},
    {kHelpFolderPicker, "Choosing a folder", "\"Files in the Folder:\""},
    {kHelpSignatureFolder, "Signature Folder", "(copy all files <signature ID>.*)"},
    {kHelpSelectSignature, "Select Digital Signature", "(No, the default)"},
    {kHelpSelfExtractorOptions, "Self-extractor options", "\"Unzip to Folder:\""},
    {kHelpSelfInstallerOptions, "Self-installer options", "does not hold the setup program"},
    {kHelpSignedFileSave, "Signing other files", "\"Sign File in Text Mode\""},
    {kHelpPassPhrase, "The pass phrase", "Cancel stops the signing."},
    {kHelpUnnotarizedInformation, "Unnotarized information", "\"Not Notarized\""},
    {kHelpAbout, "About the program", "its version."},
    {kHelpValidityPeriod, "The validity period", "year 1970 to 2036"},
    {kHelpEntropy, "Moving the mouse", "until it closes by itself"},
    {kHelpGenerationStatus, "While the signature is computed", "twice"},
    {kHelpGenerationSummary, "The new signature", "\"Continue\" goes on with Step 2"},
    {kHelpVerifier, "Verifying a signed file", "vanecheck.exe"},
};

}  // namespace

// The help window shows the section as the build took it from the guide: its heading as the title
// and its text up to the next heading, tags gone and entities decoded.
TEST(HelpGuide, TheHelpWindowShowsEachTopicsSection) {
    for (const Topic& t : kTopics) {
        HelpWindow w(t.topic);
        // Stops the test at the first topic without a section, as the checks below read what was
        // found.
        ASSERT_TRUE(w.found) << t.title;
        EXPECT_EQ(w.sectionTitle, t.title);
        EXPECT_NE(w.text.find(t.phrase), std::string::npos) << t.title << ":\n" << w.text;
        // Only the encoded form is looked for: a plain "<" may be real text, as in "<signature
        // ID>" of the Signature Folder section.
        EXPECT_EQ(w.text.find("&lt;"), std::string::npos) << t.title;
        EXPECT_EQ(w.text.find("<a "), std::string::npos) << t.title;
        EXPECT_EQ(w.text.find("  "), std::string::npos) << t.title << ": blanks collapsed";
        EXPECT_NE(w.text.back(), '\n') << t.title;
    }
    // A section ends where the next heading begins.
    EXPECT_EQ(HelpWindow(kHelpValidityPeriod).text.find("Move the mouse"), std::string::npos);
    // This checks only that something is found; the next test pins the fallback section of the
    // same number to "contents".
    EXPECT_TRUE(HelpWindow(999).found) << "an unknown topic shows the contents";
}

TEST(HelpGuide, EveryTopicHasASectionOfItsOwnInTheGuide) {
    // The path climbs two folders from the test data to the sources, so moving either one breaks
    // this test.
    std::ifstream in(std::string(QVN_TEST_DATA) + "/../../signer/help/vanemark.html");
    ASSERT_TRUE(in) << "the guide is in the sources";
    std::stringstream text;
    text << in.rdbuf();
    const std::string guide = text.str();
    std::set<std::string> sections;
    for (const Topic& t : kTopics) {
        const int topic = t.topic;
        const std::string section = helpGuideSection(topic);
        // The quotes on both sides demand the whole id: a section "sig" would not be satisfied by
        // id="signing-window".
        EXPECT_NE(guide.find("id=\"" + section + "\""), std::string::npos) << section;
        // insert gives false in second when the name is already in the set, which means an earlier
        // row took that section.
        EXPECT_TRUE(sections.insert(section).second) << "topic " << topic << " shares " << section;
    }
    // Kept out of the loop because the fallback shares "contents" with kHelpContents and would
    // count as a duplicate.
    EXPECT_EQ(std::string(helpGuideSection(999)), "contents");
}

// Backslashes become slashes, a blank %20, and "#" %23, since a bare one would start the section
// part too early. Other characters are encoded by UTF-8 byte: E6 97 A5 gives %E6%97%A5. A drive
// path gets a third slash after "file:", while "/opt" brings its own.
TEST(HelpGuide, AddressesAreFileAddressesAtTheSection) {
    struct Case {
        const char* path;
        int topic;
        const char* address;
    } cases[] = {
        {"C:\\Quorvane\\vanemark.html", kHelpSigningWindow,
         "file:///C:/Quorvane/vanemark.html#signing-window"},
        {"C:\\Program Files\\Quorvane #1\\vanemark.html", kHelpContents,
         "file:///C:/Program%20Files/Quorvane%20%231/vanemark.html#contents"},
        {"D:\\\xE6\x97\xA5\xE6\x9C\xAC\\vanemark.html", kHelpSerialNumber,
         "file:///D:/%E6%97%A5%E6%9C%AC/vanemark.html#serial-number"},
        {"/opt/quorvane/vanemark.html", kHelpSelectSignature,
         "file:///opt/quorvane/vanemark.html#select-signature"},
    };
    for (const Case& c : cases) EXPECT_EQ(helpGuideAddress(c.path, c.topic), c.address) << c.path;
}
