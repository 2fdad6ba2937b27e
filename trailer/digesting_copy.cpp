#include "trailer/digesting_copy.h"

#include <cstdio>
#include <vector>

#include "platform/files.h"

namespace {

// The copy of a small file: each chunk read, digested and written in turn on this thread.
ReadAheadResult copyOnCallingThread(FILE* in, DigestPrefix& prefix, const ReadAheadTasks& tasks) {
    std::vector<uint8_t> chunk(kDigestingCopyChunk);
    int64_t done = 0;
    for (;;) {
        const size_t n = std::fread(chunk.data(), 1, chunk.size(), in);
        if (n < chunk.size() && std::ferror(in)) return ReadAheadResult::Failed;
        prefix.add(chunk.data(), n);
        if (n > 0 && !tasks.write(chunk.data(), n)) return ReadAheadResult::Failed;
        if (tasks.unprotectedText != nullptr) {
            *tasks.unprotectedText += unprotectedTextBytes(chunk.data(), n);
        }
        done += static_cast<int64_t>(n);
        if (tasks.digested && !tasks.digested(done)) return ReadAheadResult::Stopped;
        if (n < chunk.size()) return ReadAheadResult::Done;
    }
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
    ReadAheadTasks tasks;
    tasks.write = [out](const uint8_t* bytes, size_t count) {
        return std::fwrite(bytes, 1, count, out) == count;
    };
    tasks.unprotectedText = unprotectedText;
    if (progress) {
        tasks.digested = [&](int64_t done) {
            progress(done, total);
            return signAbortRequested.load() == 0;
        };
    }
    // The size only chooses the thread: the copy reads on to the end whatever it is by then.
    uint64_t size = 0;
    ReadAheadResult copied = ReadAheadResult::Done;
    if (platform::getFileSize(from, size) &&
        size <= static_cast<uint64_t>(kDigestingCopyOnCallingThreadUpTo)) {
        copied = copyOnCallingThread(in, prefix, tasks);
    } else {
        const ChunkRead read = [in](uint8_t* into, size_t capacity, size_t& got) {
            got = std::fread(into, 1, capacity, in);
            return got == capacity || !std::ferror(in);
        };
        copied = digestReadAhead(read, prefix, tasks);
    }
    CopyResult result = CopyResult::Copied;
    switch (copied) {
        case ReadAheadResult::Done: break;
        case ReadAheadResult::Failed: result = CopyResult::Failed; break;
        case ReadAheadResult::Stopped: result = CopyResult::Aborted; break;
    }
    // Unbuffered: every byte is written by now, and the times stay as set.
    if (result == CopyResult::Copied && copyTimes != nullptr) {
        platform::setFileTimes(out, *copyTimes);
    }
    std::fclose(in);
    if (std::fclose(out) != 0 && result == CopyResult::Copied) result = CopyResult::Failed;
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
