#include "trailer/digesting_copy.h"

#include <cstdio>

#include "platform/files.h"

bool copyWithDigest(const std::string& from, const std::string& to, DigestPrefix& prefix,
                    int64_t* unprotectedText) {
    return copyWithDigest(from, to, prefix, DigestProgress{}, unprotectedText) ==
           CopyResult::Copied;
}

CopyResult copyWithDigest(const std::string& from, const std::string& to, DigestPrefix& prefix,
                          const DigestProgress& progress, int64_t* unprotectedText) {
    if (progress) signAbortRequested.store(0);
    if (unprotectedText != nullptr) *unprotectedText = 0;
    FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr) return CopyResult::Failed;
    int64_t total = 0;
    if (progress) {
        if (!platform::seekStream(in, 0, SEEK_END) || (total = platform::tellStream(in)) < 0 ||
            !platform::seekStream(in, 0, SEEK_SET)) {
            std::fclose(in);
            return CopyResult::Failed;
        }
    }
    // The working copy exists and is empty; truncating it would make some file systems write it
    // out at once on close.
    FILE* out = std::fopen(to.c_str(), "r+b");
    if (out == nullptr) {
        std::fclose(in);
        return CopyResult::Failed;
    }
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
    const ChunkRead read = [in](uint8_t* into, size_t capacity, size_t& got) {
        got = std::fread(into, 1, capacity, in);
        return got == capacity || !std::ferror(in);
    };
    CopyResult result = CopyResult::Copied;
    switch (digestReadAhead(read, prefix, tasks)) {
        case ReadAheadResult::Done: break;
        case ReadAheadResult::Failed: result = CopyResult::Failed; break;
        case ReadAheadResult::Stopped: result = CopyResult::Aborted; break;
    }
    std::fclose(in);
    if (std::fclose(out) != 0 && result == CopyResult::Copied) result = CopyResult::Failed;
    return result;
}
