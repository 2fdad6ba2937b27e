/*
 * Loads the web client's settings over their defaults and hands the host header and the timeout to
 * the HTTP client.
 */
#include "web/web_settings.h"

#include "web/http_post.h"

namespace {

// Longer waits are cut here, so that the milliseconds still fit the client's counter.
constexpr int32_t kLongestTimeoutSeconds = 24 * 60 * 60;

}  // namespace

WebSettings loadWebSettings(const platform::SettingsKey& key) {
    WebSettings settings;
    if (!key.isOpen()) return settings;
    std::string text;
    if (key.readText(kIdServerHostValue, text) && !text.empty()) settings.idServerHost = text;
    // Must stand between the two reads: the header follows a configured server name unless it has
    // a value of its own.
    settings.httpHostHeader = settings.idServerHost;
    if (key.readText(kHttpHostHeaderValue, text) && !text.empty()) settings.httpHostHeader = text;
    int32_t seconds = 0;
    if (key.readNumber(kHttpReceiveTimeoutValue, seconds) && seconds > 0) {
        settings.httpReceiveTimeoutSeconds = seconds;
    }
    return settings;
}

void applyWebSettings(const WebSettings& settings) {
    setHttpHostName(settings.httpHostHeader);
    int32_t seconds = settings.httpReceiveTimeoutSeconds;
    if (seconds <= 0) seconds = kDefaultHttpReceiveTimeoutSeconds;
    // A day is 86,400 seconds, so the product below is at most 86,400,000 and fits 32 bits.
    if (seconds > kLongestTimeoutSeconds) seconds = kLongestTimeoutSeconds;
    setHttpReceiveTimeout(static_cast<unsigned>(seconds) * 1000u);
}
