#include "install/member_workers.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace install {

namespace {

// Members at least this large go first.
constexpr uint32_t kLargeMember = 1u << 20;

}  // namespace

MemberWorkers::MemberWorkers(const std::string& payloadPath,
                             const std::vector<PlannedMember>& plan,
                             std::vector<MemberOutcome>& outcomes, unsigned workers)
    : plan_(plan), outcomes_(outcomes), states_(plan.size(), kFree) {
    if (workers == 0) return;
    std::vector<size_t> small;
    for (size_t i = 0; i < plan.size(); ++i) {
        if (plan[i].folder || plan[i].inTurn) continue;
        (plan[i].header.compressedSize >= kLargeMember ? order_ : small).push_back(i);
    }
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        return plan[a].header.compressedSize > plan[b].header.compressedSize;
    });
    order_.insert(order_.end(), small.begin(), small.end());
    if (order_.empty()) return;
    workers = static_cast<unsigned>(std::min<size_t>(workers, order_.size()));
    for (unsigned w = 0; w < workers; ++w) {
        auto handle = std::make_unique<PayloadFile>();
        if (!handle->open(payloadPath)) break;
        handle->readDirectly();
        try {
            threads_.emplace_back([this, archive = handle.get()] { work(*archive); });
        } catch (const std::system_error&) {
            break;  // fewer workers; with none, every member is written in its turn
        }
        handles_.push_back(std::move(handle));
    }
}

void MemberWorkers::stop() {
    stopped_.store(true);
    for (std::thread& t : threads_) {
        if (t.joinable()) t.join();
    }
}

void MemberWorkers::finish(size_t i) {
    bool wanted;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        states_[i] = kDone;
        wanted = waitingFor_ == i;
    }
    if (wanted) done_.notify_one();
}

void MemberWorkers::extract(size_t i, PayloadFile& archive, MemberScratch& scratch) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (states_[i] != kFree) {
            waitingFor_ = i;
            done_.wait(lock, [&] { return states_[i] == kDone; });
            waitingFor_ = SIZE_MAX;
            return;
        }
        states_[i] = kTaken;
    }
    ExtractMember(archive, plan_[i], scratch, outcomes_[i], &stopped_);
    finish(i);
}

void MemberWorkers::work(PayloadFile& archive) {
    try {
        MemberScratch scratch;
        for (;;) {
            size_t i;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                while (next_ < order_.size() && states_[order_[next_]] != kFree) ++next_;
                if (stopped_.load() || next_ == order_.size()) return;
                i = order_[next_++];
                states_[i] = kTaken;
            }
            ExtractMember(archive, plan_[i], scratch, outcomes_[i], &stopped_);
            finish(i);
        }
    } catch (const std::bad_alloc&) {
        // This worker ends; the members it did not take are left to the others.
    }
}

}  // namespace install
