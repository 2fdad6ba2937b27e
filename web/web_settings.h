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

inline constexpr const char* kIdServerHostValue = "IdServerHost";
inline constexpr const char* kHttpHostHeaderValue = "HttpHostHeader";
inline constexpr const char* kHttpReceiveTimeoutValue = "HttpReceiveTimeout";

inline constexpr const char* kDefaultIdServerHost = "ids.brantoval.example";
inline constexpr int32_t kDefaultHttpReceiveTimeoutSeconds = 60;

struct WebSettings {
    std::string idServerHost = kDefaultIdServerHost;
    std::string httpHostHeader = kDefaultIdServerHost;
    int32_t httpReceiveTimeoutSeconds = kDefaultHttpReceiveTimeoutSeconds;
};

// Reads the three values from the settings key.
WebSettings loadWebSettings();

// Configures the HTTP client with them.
void applyWebSettings(const WebSettings& settings);
