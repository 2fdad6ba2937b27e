// Reading ahead of a digest: a thread of its own reads the input chunk by chunk (folding text,
// counting what text folding leaves unprotected and writing a copy, when asked) while the calling
// thread digests the chunks already read, so the digest, the slowest part, never waits for the
// disk and does MD5 alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "trailer/file_digest.h"

// The reads and writes go in pieces of this size. Small enough to stay in the cache from the read
// to the digest and the write, large enough that the calls cost little where each one is dear
// (under Wine every read and write passes its server). Eight pieces are in flight, and as many
// folded ones for text: 4 MiB at most.
inline constexpr size_t kReadAheadChunk = size_t{1} << 18;

// Fills into with up to capacity bytes and sets got; fewer than capacity only at the end. False
// on a read error.
using ChunkRead = std::function<bool(uint8_t* into, size_t capacity, size_t& got)>;
// Writes the bytes somewhere; false when that fails.
using ChunkWrite = std::function<bool(const uint8_t* bytes, size_t count)>;
// Told the bytes digested so far after each chunk; false stops the reading.
using ChunkDigested = std::function<bool(int64_t done)>;

enum class ReadAheadResult { Done, Failed, Stopped };

struct ReadAheadTasks {
    ChunkWrite write;                    // none: nothing is written
    int64_t* unprotectedText = nullptr;  // adds their count there, when given
    ChunkDigested digested;              // none: read to the end
};

// Reads everything read gives into prefix (folded first in text mode, continuing from the
// prefix's fold state). Failed when a read or write failed, Stopped when digested said so.
ReadAheadResult digestReadAhead(const ChunkRead& read, DigestPrefix& prefix,
                                const ReadAheadTasks& tasks = {});
