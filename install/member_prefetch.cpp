#include "install/member_prefetch.h"

#include <new>
#include <system_error>
#include <utility>

namespace install {

MemberPrefetch::MemberPrefetch(const std::string& payloadPath, std::vector<Job> jobs,
                               unsigned workers)
    : payloadPath_(payloadPath),
      jobs_(std::move(jobs)),
      results_(jobs_.size()),
      done_(jobs_.size(), 0) {
    if (jobs_.empty()) return;
    for (unsigned i = 0; i < workers; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // fewer workers; with none, every member is done in its turn
        }
    }
}

MemberPrefetch::~MemberPrefetch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_) t.join();
}

InflatedMember MemberPrefetch::take(size_t i) {
    if (workers_.empty() || i >= jobs_.size()) return {};
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return done_[i] != 0; });
    InflatedMember member = std::move(results_[i]);
    inFlight_ -= jobs_[i].header.uncompressedSize;
    lock.unlock();
    changed_.notify_all();
    return member;
}

void MemberPrefetch::work() {
    PayloadFile payload;
    bool opened = payload.open(payloadPath_);
    for (;;) {
        size_t i;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Jobs are taken in order, so the one the reader waits for never waits for room.
            changed_.wait(lock, [&] {
                return stopped_ || next_ >= jobs_.size() || inFlight_ == 0 ||
                       inFlight_ + jobs_[next_].header.uncompressedSize <= kPrefetchBudget;
            });
            if (stopped_ || next_ >= jobs_.size()) return;
            i = next_++;
            inFlight_ += jobs_[i].header.uncompressedSize;
        }
        InflatedMember member;
        if (opened && payload.seek(jobs_[i].dataStart)) {
            try {
                member = inflateToMemory(payload, jobs_[i].header);
            } catch (const std::bad_alloc&) {
                member = {};  // done again in its turn, where memory is reported as such
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            results_[i] = std::move(member);
            done_[i] = 1;
        }
        changed_.notify_all();
    }
}

}  // namespace install
