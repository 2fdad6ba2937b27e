#include "trailer/read_ahead.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "trailer/text_fold.h"

namespace {

struct Folded {
    const uint8_t* data = nullptr;
    size_t count = 0;
    bool continues = true;
};

constexpr size_t kChunk = kReadAheadChunk;
constexpr size_t kChunks = 8;

// The reading thread and the chunks between it and the digest. A buffer is refilled only after
// the digest has released it; the write uses a chunk at the same time as the digest, as both only
// read it.
class ReadAhead {
  public:
    ReadAhead(const ChunkRead& read, const ReadAheadTasks& tasks, bool folding, bool foldFrom)
        : read_(read),
          tasks_(tasks),
          folding_(folding),
          foldContinues_(foldFrom),
          folded_(folding ? kChunks : 0, std::vector<uint8_t>(kChunk + kFoldSlack)),
          thread_([this] { run(); }) {}
    ~ReadAhead() { finish(); }

    // Waits for chunk i. False when reading or writing failed; otherwise data and length (less
    // than a full chunk for the last one).
    bool next(size_t i, const uint8_t*& data, size_t& length) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return failed_ || read_count_ > i; });
        if (failed_) return false;
        data = buffers_[i % kChunks].data();
        length = lengths_[i % kChunks];
        return true;
    }

    // Chunk i folded (after next(i) returned true; text only).
    const Folded& folded(size_t i) const { return foldedAs_[i % kChunks]; }

    // The digest is done with chunk i.
    void release(size_t i) {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = i + 1;
        changed_.notify_all();
    }

    // Waits for the reading thread to end; true when everything was read and written.
    bool finish() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            changed_.notify_all();
        }
        if (thread_.joinable()) thread_.join();
        return !failed_ && ended_;
    }

  private:
    void run() {
        for (size_t i = 0;; ++i) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || i < released_ + kChunks; });
                if (i >= released_ + kChunks) return;  // stopped before the end
            }
            uint8_t* chunk = buffers_[i % kChunks].data();
            size_t n = 0;
            const bool readOk = read_(chunk, kChunk, n);
            const bool last = !readOk || n < kChunk;
            if (folding_ && readOk) {
                Folded& f = foldedAs_[i % kChunks];
                f.data = folded_[i % kChunks].data();
                f.count = foldText(kernel_, chunk, n, folded_[i % kChunks].data(), foldContinues_);
                f.continues = foldContinues_;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                lengths_[i % kChunks] = n;
                read_count_ = i + 1;
                if (!readOk) failed_ = true;
                changed_.notify_all();
            }
            const bool written = !readOk || n == 0 || !tasks_.write || tasks_.write(chunk, n);
            if (tasks_.unprotectedText != nullptr) {
                *tasks_.unprotectedText += unprotectedTextBytes(chunk, n);
            }
            std::lock_guard<std::mutex> lock(mutex_);
            if (!written) failed_ = true;
            if (failed_ || last) {
                ended_ = !failed_;
                changed_.notify_all();
                return;
            }
        }
    }

    const ChunkRead& read_;
    const ReadAheadTasks& tasks_;  // unprotectedText: written here only, read after finish()
    const bool folding_;
    bool foldContinues_;  // the reading thread's fold state
    const FoldKernel kernel_ = fastestFoldKernel();
    std::vector<std::vector<uint8_t>> folded_;
    Folded foldedAs_[kChunks] = {};
    std::vector<std::vector<uint8_t>> buffers_{kChunks, std::vector<uint8_t>(kChunk)};
    size_t lengths_[kChunks] = {};
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t read_count_ = 0;  // chunks read so far
    size_t released_ = 0;    // chunks the digest is done with
    bool stop_ = false;
    bool ended_ = false;
    bool failed_ = false;
    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace

ReadAheadResult digestReadAhead(const ChunkRead& read, DigestPrefix& prefix,
                                const ReadAheadTasks& tasks) {
    ReadAheadResult result = ReadAheadResult::Done;
    ReadAhead reader(read, tasks, prefix.textMode(), prefix.foldContinues());
    int64_t done = 0;
    for (size_t i = 0;; ++i) {
        const uint8_t* data = nullptr;
        size_t length = 0;
        if (!reader.next(i, data, length)) {
            result = ReadAheadResult::Failed;
            break;
        }
        if (prefix.textMode()) {
            const Folded& f = reader.folded(i);
            prefix.addFolded(f.data, f.count, length, f.continues);
        } else {
            prefix.add(data, length);
        }
        reader.release(i);
        done += static_cast<int64_t>(length);
        if (tasks.digested && !tasks.digested(done)) {
            result = ReadAheadResult::Stopped;
            break;
        }
        if (length < kChunk) break;
    }
    if (!reader.finish() && result == ReadAheadResult::Done) result = ReadAheadResult::Failed;
    return result;
}
