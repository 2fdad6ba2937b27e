// What the two socket implementations share: the wait hook and waits cut into short slices, so
// that window messages are dispatched between them. Only the platform's socket sources use it.
#pragma once

#include <chrono>

namespace platform::socket_wait {

// Runs the wait hook, when one is set.
void dispatch();

// The slices of one wait: each at most 50 ms, the last one cut to the limit, if there is one.
class Slices {
  public:
    Slices(bool limited, unsigned limitMs);
    // The next slice in milliseconds, or 0 once the limit has passed.
    int next() const;

  private:
    bool limited_;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace platform::socket_wait
