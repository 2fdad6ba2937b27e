#include "install/member_workers.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <unordered_map>

#include "platform/paths.h"

namespace install {

namespace {

// Members at least this large go first.
constexpr uint32_t kLargeMember = 1u << 20;

}  // namespace

MemberWorkers::MemberWorkers(const std::string& payloadPath, const std::vector<PlannedMember>& plan,
                             std::vector<MemberOutcome>& outcomes, unsigned workers)
    : plan_(plan), outcomes_(outcomes), states_(plan.size(), kFree) {
    if (workers == 0) return;
    // Creating a file locks its folder, and members of one folder lie side by side in the
    // directory: taken one folder after the other in turn, the workers mostly create files in
    // different folders instead of queueing for one.
    const char separator = platform::pathSeparator();
    std::unordered_map<std::string, size_t> folderOf;
    std::vector<std::vector<size_t>> byFolder;
    for (size_t i = 0; i < plan.size(); ++i) {
        if (plan[i].folder || plan[i].inTurn) continue;
        if (plan[i].header.compressedSize >= kLargeMember) {
            order_.push_back(i);
            continue;
        }
        const std::string& name = plan[i].name;
        size_t cut = name.find_last_of(separator);
        auto [found, added] = folderOf.emplace(
            cut == std::string::npos ? std::string() : name.substr(0, cut), byFolder.size());
        if (added) byFolder.emplace_back();
        byFolder[found->second].push_back(i);
    }
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        return plan[a].header.compressedSize > plan[b].header.compressedSize;
    });
    for (size_t round = 0, added = 1; added > 0; ++round) {
        added = 0;
        for (const std::vector<size_t>& members : byFolder) {
            if (round >= members.size()) continue;
            order_.push_back(members[round]);
            ++added;
        }
    }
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
