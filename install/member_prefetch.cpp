#include "install/member_prefetch.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

namespace install {

// Gathers a member's output into pieces and hands each over when full.
class MemberPrefetch::Sink : public DecodeSink {
  public:
    Sink(MemberPrefetch& owner, size_t job, uint32_t size) : owner_(owner), job_(job), left_(size) {
        reserve();
    }
    bool bytes(const uint8_t* data, size_t n) override {
        piece_.bytes.insert(piece_.bytes.end(), data, data + n);
        if (piece_.bytes.size() >= kPrefetchPiece) {
            left_ -= std::min<uint64_t>(left_, piece_.bytes.size());
            owner_.push(job_, std::move(piece_));
            piece_ = {};
            reserve();
        }
        return !owner_.stopped();
    }
    void read(uint32_t n) override { piece_.reads.push_back(n); }
    void finish(bool decoded) {
        piece_.last = true;
        piece_.decoded = decoded;
        owner_.push(job_, std::move(piece_));
    }

  private:
    // One allocation per piece: a member that fits one piece takes its own size, a larger one a
    // piece and the 32 KiB window that may pass it (no write goes beyond the declared size).
    void reserve() {
        piece_.bytes.reserve(left_ <= kPrefetchPiece ? left_ : kPrefetchPiece + 32768);
    }

    MemberPrefetch& owner_;
    size_t job_;
    uint64_t left_;  // of the declared size, not yet in a piece handed over
    DecodedPiece piece_;
};

MemberPrefetch::MemberPrefetch(const std::string& payloadPath, std::vector<Job> jobs,
                               unsigned workers)
    : payloadPath_(payloadPath), jobs_(std::move(jobs)), states_(jobs_.size()) {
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

bool MemberPrefetch::stopped() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopped_;
}

void MemberPrefetch::push(size_t i, DecodedPiece piece) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The member being written waits for room only while the reader has a piece of it to write,
    // so the reader always gets on.
    changed_.wait(lock, [&] {
        return stopped_ || inFlight_ + piece.bytes.capacity() <= kPrefetchBudget ||
               (i <= current_ && states_[i].pieces.empty());
    });
    if (stopped_) return;
    inFlight_ += piece.bytes.capacity();
    states_[i].pieces.push_back(std::move(piece));
    lock.unlock();
    changed_.notify_all();
}

DecodedPiece MemberPrefetch::next(size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return !states_[i].pieces.empty(); });
    DecodedPiece piece = std::move(states_[i].pieces.front());
    states_[i].pieces.pop_front();
    inFlight_ -= piece.bytes.capacity();
    lock.unlock();
    changed_.notify_all();
    return piece;
}

int MemberPrefetch::write(size_t i, const std::string& fileName, Extraction& extraction) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = i;
    }
    changed_.notify_all();
    bool ended = false;
    int result = writeDecodedMember(jobs_[i].header, fileName, extraction, [&] {
        DecodedPiece piece = next(i);
        ended = piece.last;
        return piece;
    });
    // A piece handed over after a failed write is never wanted: drop what is left of the job.
    while (!ended) ended = next(i).last;
    return result;
}

void MemberPrefetch::work() {
    PayloadFile payload;
    bool opened = payload.open(payloadPath_);
    for (;;) {
        size_t i;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopped_ || next_ >= jobs_.size()) return;
            i = next_++;
        }
        Sink sink(*this, i, jobs_[i].header.uncompressedSize);
        bool decoded = false;
        try {
            decoded = opened && payload.seek(jobs_[i].dataStart) &&
                      decodeAhead(payload, jobs_[i].header, sink);
        } catch (const std::bad_alloc&) {
            decoded = false;  // done again in its turn, where memory is reported as such
        }
        sink.finish(decoded);
    }
}

}  // namespace install
