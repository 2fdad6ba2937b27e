// The copy of a file to be signed into its working copy: the bytes are digested on the way, so
// that a long file is read only once (both signers copy before they sign).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "trailer/file_digest.h"
#include "trailer/read_ahead.h"

// The copy reads and writes in pieces of this size and reports progress after each.
inline constexpr size_t kDigestingCopyChunk = kReadAheadChunk;
// Files up to this size are copied on the calling thread, chunk by chunk, digest and write in
// turn: a reading thread of their own would gain them little, and starting one is dear where it
// passes a server (under Wine), which many small files of one run would wait for in turn.
inline constexpr int64_t kDigestingCopyOnCallingThreadUpTo = 4 * int64_t{kDigestingCopyChunk};

// Copies from into to, which exists (empty) and is written from its start. Returns false when
// either file cannot be opened or a read or write fails. With unprotectedText, also counts the
// bytes a text-mode signature would not protect (on the copying thread, off the digest's path).
bool copyWithDigest(const std::string& from, const std::string& to, DigestPrefix& prefix,
                    int64_t* unprotectedText = nullptr);
// The same into a new empty file open for writing, which it closes in every case: the copy is
// made without a second open of it. With copyTimes, it is given them once written.
bool copyWithDigest(const std::string& from, FILE* to, DigestPrefix& prefix,
                    int64_t* unprotectedText = nullptr,
                    const platform::FileTimes* copyTimes = nullptr);

enum class CopyResult { Copied, Failed, Aborted };

// The same with progress for a window: reported after each piece with (bytes done, file size).
// Like fileDigest it clears signAbortRequested at the start and polls it after each report; a set
// flag ends the copy with Aborted (the copy is then incomplete).
CopyResult copyWithDigest(const std::string& from, const std::string& to, DigestPrefix& prefix,
                          const DigestProgress& progress, int64_t* unprotectedText = nullptr);
