// The web client's settings as read from the windowed signer's settings key.
#include <gtest/gtest.h>

#include "keystore/settings_location.h"
#include "web/http_post.h"
#include "web/web_settings.h"

namespace {

// Removes just the values these tests write and leaves the rest of the key alone. A missing key
// needs no clearing.
void clearWebValues() {
    platform::SettingsKey key = platform::SettingsKey::open(kSettingsRoot, kSettingsKeyPath);
    if (!key.isOpen()) return;
    key.deleteValue(kIdServerHostValue);
    key.deleteValue(kHttpHostHeaderValue);
    key.deleteValue(kHttpReceiveTimeoutValue);
}

// What a program reads at start-up: the values of the windowed signer's key.
WebSettings loadSignerWebSettings() {
    // Opens without creating, so the defaults can also be tested when the key does not exist.
    return loadWebSettings(platform::SettingsKey::open(kSettingsRoot, kSettingsKeyPath));
}

class WebSettingsTest : public testing::Test {
  protected:
    // Clearing before the test removes what an interrupted run may have left; clearing afterwards
    // keeps test hosts out of later loads.
    void SetUp() override { clearWebValues(); }
    void TearDown() override { clearWebValues(); }
};

TEST_F(WebSettingsTest, DefaultsUseTheReservedDomain) {
    WebSettings s = loadSignerWebSettings();
    EXPECT_EQ(s.idServerHost, "ids.brantoval.example");
    EXPECT_EQ(s.httpHostHeader, "ids.brantoval.example");
    EXPECT_EQ(s.httpReceiveTimeoutSeconds, 60);
}

TEST_F(WebSettingsTest, HostLineFollowsTheIdServerUnlessSetItself) {
    platform::SettingsKey key = platform::SettingsKey::create(kSettingsRoot, kSettingsKeyPath);
    ASSERT_TRUE(key.isOpen());
    // Written under a lower-case name instead of the constant, so the load has to find the value
    // whatever its capitals.
    ASSERT_TRUE(key.writeText("idserverhost", "ids.other.example"));
    // Only the server is set so far, and the Host line takes its name from there. Once its own
    // value exists below, the two differ.
    EXPECT_EQ(loadSignerWebSettings().httpHostHeader, "ids.other.example");

    ASSERT_TRUE(key.writeText(kHttpHostHeaderValue, "front.other.example"));
    ASSERT_TRUE(key.writeNumber(kHttpReceiveTimeoutValue, 5));
    WebSettings s = loadSignerWebSettings();
    EXPECT_EQ(s.idServerHost, "ids.other.example");
    EXPECT_EQ(s.httpHostHeader, "front.other.example");
    EXPECT_EQ(s.httpReceiveTimeoutSeconds, 5);
    applyWebSettings(s);
    EXPECT_EQ(httpHostName(), "front.other.example");
    // The setting is in seconds and the client works in milliseconds: 5 becomes 5000.
    EXPECT_EQ(httpReceiveTimeout(), 5000u);
}

// An empty text, a value of the wrong type and a timeout below 1 are each treated as if the value
// were not set, so a damaged key cannot stop the program from starting with usable settings.
TEST_F(WebSettingsTest, UnusableValuesGiveDefaults) {
    platform::SettingsKey key = platform::SettingsKey::create(kSettingsRoot, kSettingsKeyPath);
    ASSERT_TRUE(key.isOpen());
    ASSERT_TRUE(key.writeText(kIdServerHostValue, ""));
    ASSERT_TRUE(key.writeNumber(kHttpHostHeaderValue, 7));      // wrong type
    ASSERT_TRUE(key.writeText(kHttpReceiveTimeoutValue, "9"));  // wrong type
    WebSettings s = loadSignerWebSettings();
    EXPECT_EQ(s.idServerHost, "ids.brantoval.example");
    EXPECT_EQ(s.httpHostHeader, "ids.brantoval.example");
    EXPECT_EQ(s.httpReceiveTimeoutSeconds, 60);
    // Zero and negative numbers have the right type, so it is their range that rejects them.
    for (int32_t seconds : {0, -1}) {
        ASSERT_TRUE(key.writeNumber(kHttpReceiveTimeoutValue, seconds));
        EXPECT_EQ(loadSignerWebSettings().httpReceiveTimeoutSeconds, 60);
    }
    s.httpReceiveTimeoutSeconds = 0x7FFFFFFF;  // a value the milliseconds cannot hold
    applyWebSettings(s);
    // 2147483647 seconds would be 2147483647000 milliseconds, more than 32 bits hold, so the
    // timeout is limited to one day, 86400000 ms.
    EXPECT_EQ(httpReceiveTimeout(), 24u * 60 * 60 * 1000);
}

}  // namespace
