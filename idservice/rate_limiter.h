// Requests per peer address per minute, counted in the current and the previous minute so a burst
// at a minute's end is not let through twice.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimiter {
  public:
    explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}
    // Counts one request of address at now (seconds); false when it is over the limit.
    bool allow(const std::string& address, int64_t now);

  private:
    struct Window {
        int64_t minute = 0;
        int current = 0;
        int previous = 0;
    };
    int perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Window> windows_;
    int64_t lastSweep_ = 0;
};
