// Members written on several threads at once. Worker threads, each with a handle of its own on the
// payload, take the members that may be written ahead of their turn (the largest first, so that
// they run beside the many small ones rather than after them, then the rest a folder at a time in
// turn) and write them to their files directly; nothing decoded is held back, so memory stays at
// each thread's MemberScratch, whatever the payload. The reader asks for the members in directory
// order and reports each once it is done; one that no worker has taken yet, or that must wait for
// its turn, the reader's own thread writes there and then. With no workers that is every member,
// one by one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "install/extract_member.h"
#include "install/extraction_plan.h"
#include "install/payload_file.h"

namespace install {

class MemberWorkers {
  public:
    // Starts up to workers threads (none for 0) on the members of plan that are files and need not
    // wait for their turn; member i's outcome goes to outcomes[i].
    MemberWorkers(const std::string& payloadPath, const std::vector<PlannedMember>& plan,
                  std::vector<MemberOutcome>& outcomes, unsigned workers);
    ~MemberWorkers() { stop(); }
    MemberWorkers(const MemberWorkers&) = delete;
    MemberWorkers& operator=(const MemberWorkers&) = delete;

    // Returns once member i (a file) is extracted: by a worker, or here with archive and scratch
    // when no worker has taken it.
    void extract(size_t i, PayloadFile& archive, MemberScratch& scratch);
    // No member is begun after this, and those under way stop where they stand; returns once
    // every worker has ended.
    void stop();

  private:
    enum State : uint8_t { kFree, kTaken, kDone };
    void work(PayloadFile& archive);
    void finish(size_t i);

    const std::vector<PlannedMember>& plan_;
    std::vector<MemberOutcome>& outcomes_;
    std::vector<size_t> order_;  // the members workers take, in the order they take them
    std::mutex mutex_;
    std::condition_variable done_;
    size_t next_ = 0;  // in order_
    std::vector<State> states_;
    size_t waitingFor_ = SIZE_MAX;  // the member the reader waits for
    std::atomic<bool> stopped_{false};
    std::vector<std::unique_ptr<PayloadFile>> handles_;
    std::vector<std::thread> threads_;
};

}  // namespace install
