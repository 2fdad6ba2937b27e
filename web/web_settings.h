// Settings of the web client: values of the windowed signer's settings key. Nothing in the system
// writes them; a value that is missing, of another type or empty gives its default.
//
//   IdServerHost        text     "ids.brantoval.example"  host name of the Signature ID Server
//   HttpHostHeader      text     the IdServerHost value   host name sent in the "Host:" line
//   HttpReceiveTimeout  integer  60                       seconds one receive waits for data
//                                                         (values of 0 or less give the default)
#pragma once

#include <cstdint>
#include <string>

#include "platform/settings.h"
#include "web/web_defaults.h"

inline constexpr const char* kIdServerHostValue = "IdServerHost";
inline constexpr const char* kHttpHostHeaderValue = "HttpHostHeader";
inline constexpr const char* kHttpReceiveTimeoutValue = "HttpReceiveTimeout";

struct WebSettings {
    std::string idServerHost = kDefaultIdServerHost;
    std::string httpHostHeader = kDefaultIdServerHost;
    int32_t httpReceiveTimeoutSeconds = kDefaultHttpReceiveTimeoutSeconds;
};

// Reads the three values from the caller's settings key (the windowed signer's); a key that is
// not open gives the defaults.
WebSettings loadWebSettings(const platform::SettingsKey& key);

// Configures the HTTP client with them.
void applyWebSettings(const WebSettings& settings);
