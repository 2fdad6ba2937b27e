// What the web client uses when nothing is set: the reserved test domain and a minute per wait.
#pragma once

#include <cstdint>

inline constexpr const char* kDefaultIdServerHost = "ids.brantoval.example";
inline constexpr int32_t kDefaultHttpReceiveTimeoutSeconds = 60;
