/*
 * Deflates the members of an archive on several threads and hands the results out in member order.
 * One reader thread cuts members into chunks and pushes them, workers compress them, and the
 * caller takes them with next() until it returns null. ordered_ owns the chunks in output order,
 * while waiting_ points to those nobody has started; both are guarded by mutex_, as are the byte
 * count and the stop flags. Each chunk taken must be given back through release(), or its bytes
 * stay charged and the reader in time blocks in reserve().
 */
#include "zipdll2/deflate_pipeline.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>

#include "platform/files.h"
#include "platform/system_info.h"

namespace {

// Enough chunks in flight to keep every worker busy, few enough that the bookkeeping stays small.
constexpr size_t kMaxChunksInFlight = 4096;

// Reads up to want bytes at the end of buffer; false on a read error.
bool readInto(FILE* file, std::vector<uint8_t>& buffer, size_t want) {
    // Appends behind what the buffer already holds, such as a dictionary, then trims to the bytes
    // that really came. A short read at the end of the file is not an error.
    size_t start = buffer.size();
    buffer.resize(start + want);
    size_t got = std::fread(buffer.data() + start, 1, want, file);
    buffer.resize(start + got);
    return got == want || !std::ferror(file);
}

}  // namespace

// The threads start last because they use the flags and limits set up before them. A thread count
// of 0 or less means one worker per available processor, within 1 to 64.
DeflatePipeline::DeflatePipeline(const std::vector<ZipMember>& members, int level, int threads,
                                 size_t budget, const std::atomic<int>* abort)
    : members_(members), level_(level), budget_(std::max(budget, 4 * kChunkSize)), abort_(abort) {
    if (threads <= 0) threads = static_cast<int>(platform::processorsAvailable());
    threads = std::clamp(threads, 1, 64);
    stored_ = std::make_unique<std::atomic<uint8_t>[]>(members.size());
    ownStream_ = std::make_unique<z_stream>();
    // Negative window bits give raw deflate data without the zlib header, as zip entries hold it.
    // If this fails, next() leaves all compression to the workers.
    ownStreamReady_ = level_ == 0 || deflateInit2(ownStream_.get(), level_, Z_DEFLATED, -MAX_WBITS,
                                                  8, Z_DEFAULT_STRATEGY) == Z_OK;
    reader_ = std::thread([this] { readMembers(); });
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

DeflatePipeline::~DeflatePipeline() {
    // The stop has to come before the joins, since the reader may be waiting for room and the
    // workers for chunks.
    stop();
    reader_.join();
    for (std::thread& t : workers_) t.join();
    if (level_ != 0 && ownStreamReady_) deflateEnd(ownStream_.get());
}

void DeflatePipeline::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, so that a thread that has just tested its condition but does not sleep
    // yet cannot miss the wake-up.
    stopped_ = true;
    work_.notify_all();
    done_.notify_all();
    room_.notify_all();
}

bool DeflatePipeline::reserve(size_t bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    // One chunk may always be in flight, so that no single chunk can block the run.
    room_.wait(lock, [&] {
        return stopped_ || inFlight_ == 0 ||
               (inFlight_ + bytes <= budget_ && ordered_.size() < kMaxChunksInFlight);
    });
    if (stopped_) return false;
    inFlight_ += bytes;
    return true;
}

void DeflatePipeline::release(const Chunk& chunk) {
    std::lock_guard<std::mutex> lock(mutex_);
    inFlight_ -= chunk.reserved;
    room_.notify_one();
}

// Both queues are filled under one lock and so keep the same order. A chunk whose file did not
// open has nothing to compress and is done at once, so it skips the workers.
void DeflatePipeline::push(std::unique_ptr<Chunk> chunk) {
    std::lock_guard<std::mutex> lock(mutex_);
    Chunk* raw = chunk.get();
    ordered_.push_back(std::move(chunk));
    if (raw->openFailed) {
        raw->done = true;
        done_.notify_one();
    } else {
        waiting_.push_back(raw);
        work_.notify_one();
    }
}

// Takes the mutex itself, so it must be called without it. outOfMemory_ tells this stop from an
// ordinary one.
void DeflatePipeline::failForMemory() {
    std::lock_guard<std::mutex> lock(mutex_);
    outOfMemory_ = true;
    stopped_ = true;
    work_.notify_all();
    done_.notify_all();
    room_.notify_all();
}

void DeflatePipeline::readMembers() {
    // An exception must not leave a thread of the caller's process: the run stops instead.
    try {
        readAll();
    } catch (const std::bad_alloc&) {
        failForMemory();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Set after an abort or a failure too: workers leave once waiting_ is empty, and next() can
    // report the end.
    readerDone_ = true;
    work_.notify_all();
    done_.notify_all();
}

// A member that fits one chunk is opened and read by whoever compresses it, so small files are
// read in parallel. Larger ones are read here in sequence, because each chunk needs the end of the
// one before it as its dictionary. Folders yield no chunk.
void DeflatePipeline::readAll() {
    for (size_t i = 0; i < members_.size(); ++i) {
        const ZipMember& m = members_[i];
        if (m.isFolder) continue;
        if (aborted()) break;
        // Data and its deflated form both count against the budget.
        if (m.size <= kChunkSize) {
            auto chunk = std::make_unique<Chunk>();
            chunk->member = i;
            chunk->first = chunk->last = true;
            chunk->readByWorker = true;
            chunk->reserved = 2 * static_cast<size_t>(m.size) + 64;
            if (!reserve(chunk->reserved)) break;
            push(std::move(chunk));
            continue;
        }
        FILE* file = std::fopen(m.diskPath.c_str(), "rb");
        if (file == nullptr) {
            auto chunk = std::make_unique<Chunk>();
            chunk->member = i;
            chunk->first = chunk->last = chunk->openFailed = true;
            if (!reserve(0)) break;
            push(std::move(chunk));
            continue;
        }
        // A file that grows while it is read is taken at the size it had when it was listed.
        uint64_t remaining = m.size;
        std::vector<uint8_t> tail;
        bool first = true;
        bool stopped = false;
        while (!stopped) {
            if (aborted()) {
                stopped = true;
                break;
            }
            size_t want = static_cast<size_t>(std::min<uint64_t>(remaining, kChunkSize));
            auto chunk = std::make_unique<Chunk>();
            chunk->member = i;
            chunk->first = first;
            chunk->reserved = 2 * (want + tail.size()) + 64;
            if (!reserve(chunk->reserved)) {
                stopped = true;
                break;
            }
            chunk->buffer.reserve(tail.size() + want);
            // The end of the previous chunk leads the buffer, so that matches can reach back
            // across the cut. The reserve above lets readInto append without allocating again.
            chunk->buffer = tail;
            chunk->dictionary = tail.size();
            bool ok = readInto(file, chunk->buffer, want);
            size_t got = chunk->size();
            remaining -= got;
            chunk->readFailed = !ok;
            // A read error or a file that has shrunk also ends the member, so its deflate stream
            // is still finished properly.
            chunk->last = !ok || got < want || remaining == 0;
            size_t keep = std::min(chunk->buffer.size(), kDictionarySize);
            tail.assign(chunk->buffer.end() - static_cast<std::ptrdiff_t>(keep),
                        chunk->buffer.end());
            // Copied, like the tail above, before push: afterwards the pointer is empty and
            // another thread may be working on the chunk.
            bool last = chunk->last;
            push(std::move(chunk));
            first = false;
            if (last) break;
        }
        std::fclose(file);
        if (stopped) break;
    }
}

// Runs without the mutex; the chunk belongs to the calling thread until done is set. The stream is
// reused from chunk to chunk, so each thread passes its own.
void DeflatePipeline::compress(z_stream& z, Chunk& chunk) {
    if (chunk.readByWorker) {
        const ZipMember& m = members_[chunk.member];
        FILE* file = std::fopen(m.diskPath.c_str(), "rb");
        if (file == nullptr) {
            chunk.openFailed = true;
            return;
        }
        chunk.readFailed = !readInto(file, chunk.buffer, static_cast<size_t>(m.size));
        std::fclose(file);
    }
    // Starts from 0 for each chunk and so covers that chunk's data alone. It is computed for
    // stored members too, whose deflated buffer stays empty.
    chunk.crc = static_cast<uint32_t>(crc32(0, chunk.data(), static_cast<uInt>(chunk.size())));
    if (level_ == 0 || stored_[chunk.member].load() != 0) return;
    deflateReset(&z);
    // The dictionary has to be set after the reset and before the first deflate call.
    if (chunk.dictionary > 0) {
        deflateSetDictionary(&z, chunk.buffer.data(), static_cast<uInt>(chunk.dictionary));
    }
    chunk.deflated.resize(deflateBound(&z, static_cast<uLong>(chunk.size())) + 16);
    z.next_in = const_cast<Bytef*>(chunk.data());
    z.avail_in = static_cast<uInt>(chunk.size());
    z.next_out = chunk.deflated.data();
    z.avail_out = static_cast<uInt>(chunk.deflated.size());
    // A sync flush ends on a byte boundary without closing the stream, so the outputs of a
    // member's chunks can be joined into one; the last chunk closes it.
    int flush = chunk.last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        int rc = deflate(&z, flush);
        if (flush == Z_FINISH && rc == Z_STREAM_END) break;
        // Used-up input is not enough: with a full output buffer, flushed bytes may still be
        // pending.
        if (flush == Z_SYNC_FLUSH && z.avail_in == 0 && z.avail_out > 0) break;
        if (z.avail_out == 0) {
            size_t used = chunk.deflated.size();
            chunk.deflated.resize(used * 2);
            // resize may have moved the buffer, so the pointer is set anew. A full 100 bytes
            // become 200, with output going on at offset 100.
            z.next_out = chunk.deflated.data() + used;
            z.avail_out = static_cast<uInt>(chunk.deflated.size() - used);
        }
    }
    chunk.deflated.resize(chunk.deflated.size() - z.avail_out);
}

void DeflatePipeline::work() {
    z_stream z{};
    bool ready = level_ == 0 ||
                 deflateInit2(&z, level_, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    for (;;) {
        Chunk* chunk = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            work_.wait(lock, [&] { return stopped_ || readerDone_ || !waiting_.empty(); });
            // Being awake with nothing waiting means the reader is done; chunks still queued at
            // that point are worked off first.
            if (stopped_ || waiting_.empty()) break;
            chunk = waiting_.front();
            waiting_.pop_front();
        }
        if (ready) {
            try {
                compress(z, *chunk);
            } catch (const std::bad_alloc&) {
                failForMemory();
            }
        } else {
            chunk->openFailed = true;  // no deflate state: reported as unreadable
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so that next() also sees everything compress wrote once it sees
        // done.
        chunk->done = true;
        // Only the chunk the writer waits for needs to wake it.
        if (!ordered_.empty() && ordered_.front().get() == chunk) done_.notify_one();
    }
    if (level_ != 0 && ready) deflateEnd(&z);
}

std::unique_ptr<Chunk> DeflatePipeline::next() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Null stands for a stop or an abort as well as for the normal end, so the caller has to
        // tell them apart by other means.
        if (stopped_ || aborted()) return nullptr;
        if (!ordered_.empty() && ordered_.front()->done) break;
        if (ordered_.empty() && readerDone_) return nullptr;
        // The chunk needed next that no worker has started is deflated here rather than waited
        // for: on a busy or single processor that saves a switch to a worker per small file.
        if (!ordered_.empty() && !waiting_.empty() && waiting_.front() == ordered_.front().get() &&
            ownStreamReady_) {
            Chunk* chunk = waiting_.front();
            // Taken off the queue before unlocking, so no worker can pick up the same chunk.
            waiting_.pop_front();
            lock.unlock();
            compress(*ownStream_, *chunk);
            lock.lock();
            chunk->done = true;
            continue;
        }
        // Wakes now and then: an abort may be asked for from another thread.
        done_.wait_for(lock, std::chrono::milliseconds(20));
    }
    // Ownership passes to the caller, but the bytes stay charged until release().
    std::unique_ptr<Chunk> chunk = std::move(ordered_.front());
    ordered_.pop_front();
    return chunk;
}
