// The user's guide that stands in for the help file: a section for every topic the windows open.
#include "signer/help_guide.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "packaging/sign_other_files.h"
#include "signer/help_topics.h"

TEST(HelpGuide, EveryTopicHasASectionOfItsOwnInTheGuide) {
    std::ifstream in(std::string(QVN_TEST_DATA) + "/../../signer/help/vanemark.html");
    ASSERT_TRUE(in) << "the guide is in the sources";
    std::stringstream text;
    text << in.rdbuf();
    const std::string guide = text.str();
    std::set<std::string> sections;
    for (int topic :
         {kHelpContents, kHelpStepsWindow, kHelpSigningWindow, kHelpCertificateViewer,
          kHelpSerialNumber, kHelpFolderPicker, kHelpSignatureFolder, kHelpSelectSignature,
          kHelpSignedFileSave, kHelpPassPhrase, kHelpUnnotarizedInformation, kHelpAbout,
          kHelpValidityPeriod, kHelpEntropy, kHelpGenerationStatus, kHelpGenerationSummary,
          kHelpVerifier}) {
        const std::string section = helpGuideSection(topic);
        EXPECT_NE(guide.find("id=\"" + section + "\""), std::string::npos) << section;
        EXPECT_TRUE(sections.insert(section).second) << "topic " << topic << " shares " << section;
    }
    EXPECT_EQ(std::string(helpGuideSection(999)), "contents");
}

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
