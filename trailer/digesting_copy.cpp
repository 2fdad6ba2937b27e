#include "trailer/digesting_copy.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "trailer/text_fold.h"

namespace {

struct Folded {
    const uint8_t* data = nullptr;
    size_t count = 0;
    bool continues = true;
};

constexpr size_t kChunk = kDigestingCopyChunk;
constexpr size_t kChunks = 8;

// Reads and writes the copy on a thread of its own, chunk by chunk, while the calling thread
// digests each chunk once it has been read; so the digest, the slowest part, never waits for the
// disk. Text is folded on the copying thread too, leaving the digest thread MD5 alone. A buffer
// is refilled only after the digest has released it.
class ChunkCopier {
  public:
    // foldFrom: the fold state to continue from, for text; none for binary.
    ChunkCopier(FILE* in, FILE* out, int64_t* unprotectedText, std::optional<bool> foldFrom)
        : in_(in),
          out_(out),
          unprotectedText_(unprotectedText),
          folding_(foldFrom.has_value()),
          foldContinues_(foldFrom.value_or(true)),
          folded_(folding_ ? kChunks : 0, std::vector<uint8_t>(kChunk + kFoldSlack)),
          thread_([this] { run(); }) {}
    ~ChunkCopier() { finish(); }

    // Waits for chunk i. False when the copy failed; otherwise data and length (less than a full
    // chunk for the last one).
    bool next(size_t i, const uint8_t*& data, size_t& length) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return failed_ || read_ > i; });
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

    // Waits for the copy to end; true when every byte was read and written.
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
            const size_t n = std::fread(chunk, 1, kChunk, in_);
            const bool last = n < kChunk;
            const bool readFailed = last && std::ferror(in_);
            if (folding_) {
                Folded& f = foldedAs_[i % kChunks];
                f.data = folded_[i % kChunks].data();
                f.count = foldText(kernel_, chunk, n, folded_[i % kChunks].data(), foldContinues_);
                f.continues = foldContinues_;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                lengths_[i % kChunks] = n;
                read_ = i + 1;
                if (readFailed) failed_ = true;
                changed_.notify_all();
            }
            // The digest only reads the chunk too, so both may use it at the same time.
            const bool written = n == 0 || std::fwrite(chunk, 1, n, out_) == n;
            if (unprotectedText_ != nullptr) *unprotectedText_ += unprotectedTextBytes(chunk, n);
            std::lock_guard<std::mutex> lock(mutex_);
            if (!written) failed_ = true;
            if (failed_ || last) {
                ended_ = !failed_;
                changed_.notify_all();
                return;
            }
        }
    }

    FILE* in_;
    FILE* out_;
    int64_t* unprotectedText_;  // written by the copying thread only, read after finish()
    const bool folding_;
    bool foldContinues_;  // the copying thread's fold state
    const FoldKernel kernel_ = fastestFoldKernel();
    std::vector<std::vector<uint8_t>> folded_;
    Folded foldedAs_[kChunks] = {};
    std::vector<std::vector<uint8_t>> buffers_{kChunks, std::vector<uint8_t>(kChunk)};
    size_t lengths_[kChunks] = {};
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t read_ = 0;      // chunks read so far
    size_t released_ = 0;  // chunks the digest is done with
    bool stop_ = false;
    bool ended_ = false;
    bool failed_ = false;
    std::thread thread_;  // last: starts once everything above exists
};

// The copy of a small file: each chunk read, digested and written in turn on this thread.
CopyResult copyOnCallingThread(FILE* in, FILE* out, DigestPrefix& prefix,
                               const DigestProgress& progress, int64_t total,
                               int64_t* unprotectedText) {
    std::vector<uint8_t> chunk(kChunk);
    int64_t done = 0;
    for (;;) {
        const size_t n = std::fread(chunk.data(), 1, kChunk, in);
        if (n < kChunk && std::ferror(in)) return CopyResult::Failed;
        prefix.add(chunk.data(), n);
        if (n > 0 && std::fwrite(chunk.data(), 1, n, out) != n) return CopyResult::Failed;
        if (unprotectedText != nullptr) *unprotectedText += unprotectedTextBytes(chunk.data(), n);
        done += static_cast<int64_t>(n);
        if (progress) {
            progress(done, total);
            if (signAbortRequested.load() != 0) return CopyResult::Aborted;
        }
        if (n < kChunk) return CopyResult::Copied;
    }
}

CopyResult copyOnCopyingThread(FILE* in, FILE* out, DigestPrefix& prefix,
                               const DigestProgress& progress, int64_t total,
                               int64_t* unprotectedText) {
    CopyResult result = CopyResult::Copied;
    ChunkCopier copier(
        in, out, unprotectedText,
        prefix.textMode() ? std::optional<bool>(prefix.foldContinues()) : std::nullopt);
    int64_t done = 0;
    for (size_t i = 0;; ++i) {
        const uint8_t* data = nullptr;
        size_t length = 0;
        if (!copier.next(i, data, length)) {
            result = CopyResult::Failed;
            break;
        }
        if (prefix.textMode()) {
            const Folded& f = copier.folded(i);
            prefix.addFolded(f.data, f.count, length, f.continues);
        } else {
            prefix.add(data, length);
        }
        copier.release(i);
        done += static_cast<int64_t>(length);
        if (progress) {
            progress(done, total);
            if (signAbortRequested.load() != 0) {
                result = CopyResult::Aborted;
                break;
            }
        }
        if (length < kChunk) break;
    }
    if (!copier.finish() && result == CopyResult::Copied) result = CopyResult::Failed;
    return result;
}

// Copies into out, which it closes in every case.
CopyResult copyInto(const std::string& from, FILE* out, DigestPrefix& prefix,
                    const DigestProgress& progress, int64_t* unprotectedText,
                    const platform::FileTimes* copyTimes) {
    if (progress) signAbortRequested.store(0);
    if (unprotectedText != nullptr) *unprotectedText = 0;
    FILE* in = platform::openBinaryStream(from, "rb");
    if (in == nullptr) {
        std::fclose(out);
        return CopyResult::Failed;
    }
    int64_t total = 0;
    if (progress) {
        if (!platform::seekStream(in, 0, SEEK_END) || (total = platform::tellStream(in)) < 0 ||
            !platform::seekStream(in, 0, SEEK_SET)) {
            std::fclose(in);
            std::fclose(out);
            return CopyResult::Failed;
        }
    }
    // The chunks are the buffers: each read and write is one call of a whole chunk, never a
    // stream buffer's worth split off it.
    std::setvbuf(in, nullptr, _IONBF, 0);
    std::setvbuf(out, nullptr, _IONBF, 0);
    // The size only chooses the thread: the copy reads on to the end whatever it is by then.
    uint64_t size = 0;
    const bool small = platform::getFileSize(from, size) &&
                       size <= static_cast<uint64_t>(kDigestingCopyOnCallingThreadUpTo);
    const CopyResult result =
        small ? copyOnCallingThread(in, out, prefix, progress, total, unprotectedText)
              : copyOnCopyingThread(in, out, prefix, progress, total, unprotectedText);
    // Unbuffered: every byte is written by now, and the times stay as set.
    if (result == CopyResult::Copied && copyTimes != nullptr)
        platform::setFileTimes(out, *copyTimes);
    std::fclose(in);
    if (std::fclose(out) != 0 && result == CopyResult::Copied) return CopyResult::Failed;
    return result;
}

// The working copy exists and is empty; truncating it would make some file systems write it out
// at once on close.
FILE* openWorkingCopy(const std::string& to) { return platform::openBinaryStream(to, "r+b"); }

}  // namespace

bool copyWithDigest(const std::string& from, const std::string& to, DigestPrefix& prefix,
                    int64_t* unprotectedText) {
    FILE* out = openWorkingCopy(to);
    return out != nullptr && copyInto(from, out, prefix, DigestProgress{}, unprotectedText,
                                      nullptr) == CopyResult::Copied;
}

bool copyWithDigest(const std::string& from, FILE* to, DigestPrefix& prefix,
                    int64_t* unprotectedText, const platform::FileTimes* copyTimes) {
    return copyInto(from, to, prefix, DigestProgress{}, unprotectedText, copyTimes) ==
           CopyResult::Copied;
}

CopyResult copyWithDigest(const std::string& from, const std::string& to, DigestPrefix& prefix,
                          const DigestProgress& progress, int64_t* unprotectedText) {
    FILE* out = openWorkingCopy(to);
    if (out == nullptr) return CopyResult::Failed;
    return copyInto(from, out, prefix, progress, unprotectedText, nullptr);
}
