// The threads behind the ZIP writer. A reader thread cuts the members' data into chunks (small
// files are read whole by the worker that compresses them); worker threads deflate the chunks and
// take their CRC-32; the owner takes the finished chunks in archive order with next(). A chunk
// after the first of a member is deflated with the last 32 KiB before it as its dictionary, so the
// chunks of a member join into one deflate stream. The bytes in flight stay within the budget.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "zipdll2/file_specs.h"

inline constexpr size_t kChunkSize = 256u << 10;
inline constexpr size_t kDictionarySize = 32u << 10;

struct Chunk {
    size_t member = 0;
    bool first = false;
    bool last = false;
    bool openFailed = false;
    bool readFailed = false;
    bool readByWorker = false;    // a small file that the worker reads whole
    std::vector<uint8_t> buffer;  // the dictionary, then the data
    size_t dictionary = 0;
    std::vector<uint8_t> deflated;
    uint32_t crc = 0;
    size_t reserved = 0;  // budget bytes held until the chunk is released
    bool done = false;

    const uint8_t* data() const { return buffer.data() + dictionary; }
    size_t size() const { return buffer.size() - dictionary; }
};

class DeflatePipeline {
  public:
    // members must outlive the pipeline. level 0 only takes CRCs.
    DeflatePipeline(const std::vector<ZipMember>& members, int level, int threads, size_t budget,
                    const std::atomic<int>* abort);
    ~DeflatePipeline();
    DeflatePipeline(const DeflatePipeline&) = delete;
    DeflatePipeline& operator=(const DeflatePipeline&) = delete;

    // The next chunk in archive order (folders have none), once it is finished; null when the
    // run was stopped or an abort was seen.
    std::unique_ptr<Chunk> next();
    // Gives a taken chunk's budget back.
    void release(const Chunk& chunk);
    void stop();
    // The member is being stored: its later chunks need only their CRC.
    void markStored(size_t member) { stored_[member].store(1); }
    size_t workerCount() const { return workers_.size(); }
    // True when a thread ran out of memory (next() then returns null).
    bool outOfMemory() {
        std::lock_guard<std::mutex> lock(mutex_);
        return outOfMemory_;
    }

  private:
    bool aborted() const { return abort_ != nullptr && abort_->load() != 0; }
    void readMembers();
    void readAll();
    void failForMemory();
    bool reserve(size_t bytes);
    void push(std::unique_ptr<Chunk> chunk);
    void work();
    void compress(struct z_stream_s& z, Chunk& chunk);

    const std::vector<ZipMember>& members_;
    int level_;
    size_t budget_;
    const std::atomic<int>* abort_;
    std::unique_ptr<std::atomic<uint8_t>[]> stored_;

    std::mutex mutex_;
    std::condition_variable work_;                // a chunk waits for a worker, or the run ends
    std::condition_variable done_;                // a chunk is finished, or the run ends
    std::condition_variable room_;                // budget was given back, or the run ends
    std::deque<std::unique_ptr<Chunk>> ordered_;  // every chunk not yet taken, in archive order
    std::deque<Chunk*> waiting_;                  // chunks no worker has started
    size_t inFlight_ = 0;
    bool readerDone_ = false;
    bool stopped_ = false;
    bool outOfMemory_ = false;

    // The owner's own deflate state, for the chunk it needs next when no worker has begun it.
    std::unique_ptr<struct z_stream_s> ownStream_;
    bool ownStreamReady_ = false;

    std::thread reader_;
    std::vector<std::thread> workers_;
};
