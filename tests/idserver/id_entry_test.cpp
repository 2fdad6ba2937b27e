/*
 * Holds the texts and checks of an ID entry to exact expected values: the entry as a record, the
 * record form-encoded and put in a submission body, and the two confirmation numbers checked and
 * made into a code. The functions are called directly, with no server or mail. The tests share no
 * state, but the last one deletes and rewrites the real settings key, so it must not run beside
 * another program that uses that key.
 */
#include <gtest/gtest.h>

#include <string>

#include "idserver/id_entry.h"
#include "idserver/id_server_settings.h"
#include "keystore/settings_location.h"
#include "platform/settings.h"

namespace {

// Fax, web page and several contact fields stay unset, so the record test also sees how empty
// values are written.
IdEntryFields sampleFields() {
    IdEntryFields f;
    f.ownerName = "Ann Smith";
    f.address = "1 Main St.\r\nTown";
    f.phone = "555-1";
    f.email = "ann@example.org";
    f.signedFiles = "http://example.org/a.zip";
    f.contactName = "Bob";
    f.contactEmail = "bob@example.org";
    return f;
}

}  // namespace

TEST(IdEntryRecord, EveryLabelEvenWhenEmpty) {
    // A one-line value follows its label after a blank, which stays when the value is empty.
    // Address, file list and comments start on the next line, so an empty one leaves a blank line.
    const std::string expected =
        "#Information for QVN ID Server#\r\n"
        "$Action: ADD\r\n"
        "$Conf: \r\n"
        "$Name: Ann Smith\r\n"
        "$Address:\r\n1 Main St.\r\nTown\r\n"
        "$Tel: 555-1\r\n"
        "$Fax: \r\n"
        "$Email: ann@example.org\r\n"
        "$Web: \r\n"
        "$List of Signed Files:\r\nhttp://example.org/a.zip\r\n"
        "#Contact Information#\r\n"
        "$C_Name: Bob\r\n"
        "$C_Address:\r\n\r\n"
        "$C_Tel: \r\n"
        "$C_Fax: \r\n"
        "$C_Email: bob@example.org\r\n"
        "$Comments:\r\n\r\n";
    // The code handed in with Add is dropped and $Conf stays empty. Revoke drops it too; only
    // Confirm carries it.
    EXPECT_EQ(idEntryRecord(sampleFields(), IdAction::Add, "IGNORED"), expected);

    std::string confirm = idEntryRecord(sampleFields(), IdAction::Confirm, "0123456789ABCDEF");
    EXPECT_NE(confirm.find("$Action: CONFIRM\r\n$Conf: 0123456789ABCDEF\r\n"), std::string::npos);
    std::string revoke = idEntryRecord(sampleFields(), IdAction::Revoke, "0123456789ABCDEF");
    EXPECT_NE(revoke.find("$Action: REVOKE\r\n$Conf: \r\n"), std::string::npos);
}

// A field of nothing but white space counts as empty and gets no line. Phone and fax share one
// line, two blanks apart, and either can stand there alone.
TEST(IdEntryRecord, OtherInformationRule) {
    struct Case {
        const char* address;
        const char* phone;
        const char* fax;
        const char* email;
        const char* web;
        const char* expected;
    } cases[] = {
        {"", "", "", "", "", ""},
        {" \t\r\n", "  ", "\v", " ", "\f", ""},
        {"", "555-1", "", "", "", "Phone: 555-1\r\n"},
        {"", "555-1", " ", "", "", "Phone: 555-1\r\n"},
        {"", "555-1", "555-2", "", "", "Phone: 555-1  Fax: 555-2\r\n"},
        {"", "", "555-2", "", "", "Fax: 555-2\r\n"},
        {"A\r\nB", "", "", "a@b", "http://w",
         "Address:\r\nA\r\nB\r\nEmail: a@b\r\nWeb: http://w\r\n"},
    };
    for (const Case& c : cases) {
        IdEntryFields f;
        f.address = c.address;
        f.phone = c.phone;
        f.fax = c.fax;
        f.email = c.email;
        f.webPage = c.web;
        EXPECT_EQ(idEntryOtherInformation(f), c.expected) << c.phone << "|" << c.fax;
    }
}

TEST(FormEncode, EveryByteValue) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string out;
    const int length = formEncode(all, out);
    ASSERT_EQ(length, static_cast<int>(out.size()));
    std::string expected;
    for (int b = 0; b < 256; ++b) {
        // The test against 128 keeps out bytes that a locale may call letters. 62 bytes stay as
        // they are, the blank becomes +, and the other 193 take three characters each, 642 in all.
        if (std::isalnum(b) && b < 128) {
            expected += static_cast<char>(b);
        } else if (b == ' ') {
            expected += '+';
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            expected += hex;
        }
    }
    EXPECT_EQ(out, expected);
    // out still holds the long text from above, so this also shows that old contents are replaced.
    ASSERT_GE(formEncode("a b-c\r\n", out), 0);
    EXPECT_EQ(out, "a+b%2Dc%0D%0A");
}

// The limit is on the encoded length. 6666 dashes become 19998 characters, so two letters reach
// 20000 exactly and a third fails with -1 and an empty out.
TEST(FormEncode, LimitOfTheEncodedText) {
    std::string out;
    EXPECT_EQ(formEncode(std::string(6666, '-') + "ab", out), 20000);
    EXPECT_EQ(formEncode(std::string(6666, '-') + "abc", out), -1);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(formEncode(std::string(6667, '-'), out), -1);
    EXPECT_EQ(formEncode(std::string(20000, 'x'), out), 20000);
    // The data is already encoded here, so its percent sign must not be encoded again.
    EXPECT_EQ(submissionBody(IdAction::Confirm, "x%2D"), "Action=1&data=\r\nx%2D");
}

TEST(ConfirmationNumbers, FormatAndConsistency) {
    // With modulus 1000003 and residue 271828, 1A2B3C4D goes with 000EF0DD and 3BA9C695.
    struct Case {
        const char* first;
        const char* second;
        ConfirmationCheck expected;
        // The check trims its arguments and puts them in capitals in place, and the first keeps
        // that form even when the result is BadFormat.
        const char* firstAfter;
    } cases[] = {
        {"1A2B3C4D", "000EF0DD", ConfirmationCheck::Ok, "1A2B3C4D"},
        {"  1a2b3c4d \t", " 3ba9c695", ConfirmationCheck::Ok, "1A2B3C4D"},
        {"1A2B3C4D", "000EF0DE", ConfirmationCheck::Inconsistent, "1A2B3C4D"},
        {"1A2B3C4D0", "000EF0DD", ConfirmationCheck::BadFormat, "1A2B3C4D0"},
        {"1A2B3C4", "000EF0DD", ConfirmationCheck::BadFormat, "1A2B3C4"},
        {"G1A2B3C4", "000EF0DD", ConfirmationCheck::BadFormat, "G1A2B3C4"},
        {"   ", "000EF0DD", ConfirmationCheck::BadFormat, ""},
        {"1A2B3C4D", "", ConfirmationCheck::BadFormat, "1A2B3C4D"},
        {"1A2B3C4D", "1 2 3 4 ", ConfirmationCheck::BadFormat, "1A2B3C4D"},  // 7 after trimming
        // Only the leading hexadecimal number counts: 0001 is the value of the second.
        {"FFFFFFFF", "0001XYZW", ConfirmationCheck::Inconsistent, "FFFFFFFF"},
    };
    for (const Case& c : cases) {
        std::string first = c.first, second = c.second;
        EXPECT_EQ(checkConfirmationNumbers(first, second, 1000003, 271828), c.expected) << c.first;
        EXPECT_EQ(first, c.firstAfter);
    }
    // A negative value leaves a negative remainder, as the server computes it.
    std::string first = "FFFFFFFF", second = "FFFFFFFF";
    // Joined, the sixteen F digits are -1 as a signed 64-bit value, and in C++ -1 % 1000003 is -1.
    // A remainder made positive would be 1000002 and fail.
    EXPECT_EQ(checkConfirmationNumbers(first, second, 1000003, -1), ConfirmationCheck::Ok);
}

TEST(ConfirmationNumbers, CodeOfTheDefaultConstant) {
    IdServerSettings s;
    EXPECT_EQ(confirmationCode(s.confirmConstant, "ABCD-EFGH-JKLMN--PQRS-TUXY-Z2345", "1A2B3C4D",
                               "0000FFFF"),
              "28C64F39E05C8702");
}

TEST(IdServerSettings, MalformedValuesGiveDefaults) {
    uint8_t bytes[8] = {};
    EXPECT_TRUE(parseConfirmConstant("0011223344556677", bytes));
    EXPECT_EQ(bytes[7], 0x77);
    EXPECT_FALSE(parseConfirmConstant("001122334455667", bytes));
    EXPECT_FALSE(parseConfirmConstant("00112233445566GG", bytes));
    EXPECT_EQ(bytes[0], 0x00);
    int64_t v = 0;
    EXPECT_TRUE(parseDecimal("1000003", v));
    EXPECT_EQ(v, 1000003);
    // The last value would fit in an int64_t and is still refused: nineteen digits are too many.
    for (const char* bad : {"", "-1", "12a", " 1", "1234567890123456789"}) {
        EXPECT_FALSE(parseDecimal(bad, v)) << bad;
    }
}

TEST(IdServerSettings, ReadFromTheSettingsKeyAndNeverWritten) {
    platform::deleteSettingsKey(kSettingsRoot, kSettingsKeyPath);
    IdServerSettings s = loadIdServerSettings();
    EXPECT_EQ(s.submitUrl, kDefaultIdSubmitUrl);
    EXPECT_EQ(s.submitPort, 80);
    // Loading defaults must not create the key.
    EXPECT_FALSE(platform::SettingsKey::open(kSettingsRoot, kSettingsKeyPath).isOpen());

    // Row one is valid throughout. In row two 70000 is above 65535 and would wrap to port 4464 if
    // just cast, and a modulus of 0 could not be divided by. Each bad value falls back to its own
    // default while the URL beside it is still read.
    struct Case {
        int32_t port;
        const char* constant;
        const char* modulus;
        const char* residue;
        uint16_t expectedPort;
        uint8_t expectedFirstByte;
        int64_t expectedModulus;
        int64_t expectedResidue;
    } cases[] = {
        {8080, "A011223344556677", "97", "5", 8080, 0xA0, 97, 5},
        {70000, "xyz", "0", "-5", 80, 0x3A, kDefaultConfirmModulus, kDefaultConfirmResidue},
        {0, "", "", "", 80, 0x3A, kDefaultConfirmModulus, kDefaultConfirmResidue},
    };
    for (const Case& c : cases) {
        {
            // The inner block destroys the key object before the settings are loaded.
            platform::SettingsKey key =
                platform::SettingsKey::create(kSettingsRoot, kSettingsKeyPath);
            key.writeText(kIdSubmitUrlValue, "http://127.0.0.1/cgi-bin/submitid.cgi");
            key.writeNumber(kIdSubmitPortValue, c.port);
            key.writeText(kConfirmConstantValue, c.constant);
            key.writeText(kConfirmModulusValue, c.modulus);
            key.writeText(kConfirmResidueValue, c.residue);
            key.writeText(kMakerPostalAddressValue, "Box 1\r\nTown");
        }
        s = loadIdServerSettings();
        EXPECT_EQ(s.submitUrl, "http://127.0.0.1/cgi-bin/submitid.cgi");
        EXPECT_EQ(s.submitPort, c.expectedPort) << c.port;
        EXPECT_EQ(s.confirmConstant[0], c.expectedFirstByte) << c.constant;
        EXPECT_EQ(s.confirmModulus, c.expectedModulus) << c.modulus;
        EXPECT_EQ(s.confirmResidue, c.expectedResidue) << c.residue;
        EXPECT_EQ(s.makerPostalAddress, "Box 1\r\nTown");
        EXPECT_EQ(s.idServerMailbox, kDefaultIdServerMailbox);
    }
    // The checks above are EXPECT, so a failed case still reaches this cleanup.
    platform::deleteSettingsKey(kSettingsRoot, kSettingsKeyPath);
}
