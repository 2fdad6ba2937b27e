#include "idservice/rate_limiter.h"

bool RateLimiter::allow(const std::string& address, int64_t now) {
    if (perMinute_ <= 0) return true;
    const int64_t minute = now / 60;
    std::lock_guard<std::mutex> lock(mutex_);
    if (minute > lastSweep_ + 1) {
        // Addresses quiet for two minutes are forgotten, so the table stays as large as the
        // traffic.
        for (auto it = windows_.begin(); it != windows_.end();) {
            it = it->second.minute < minute - 1 ? windows_.erase(it) : std::next(it);
        }
        lastSweep_ = minute;
    }
    Window& w = windows_[address];
    if (w.minute != minute) {
        w.previous = w.minute == minute - 1 ? w.current : 0;
        w.current = 0;
        w.minute = minute;
    }
    // The previous minute weighs by the part of it still inside the last 60 seconds.
    const int64_t intoMinute = now % 60;
    const int64_t weighted = w.current + w.previous * (60 - intoMinute) / 60;
    if (weighted >= perMinute_) return false;
    ++w.current;
    return true;
}
