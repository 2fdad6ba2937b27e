// The ZIP writer: builds a standard ZIP archive (deflate, stored for members that do not shrink,
// ZIP64 where the sizes or counts need it) from file specifications with wild cards.
//
// Members are deflated on worker threads in chunks while the calling thread writes them out in
// order and reports each one through the message function, so the caller's window can stay alive
// inside that function. Memory stays bounded whatever the file sizes: the reader waits while too
// many chunks are in flight. Every file is read once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Results of writeZipArchive.
inline constexpr int kZipOk = 0;
inline constexpr int kZipOutOfMemory = 4;
inline constexpr int kZipAborted = 9;
inline constexpr int kZipNothingToDo = 12;   // no specification matched a file or folder
inline constexpr int kZipWriteFailed = 14;   // the archive could not be written (disk full)
inline constexpr int kZipCreateFailed = 15;  // the archive could not be created
inline constexpr int kZipBadParameters = 16;

struct ZipJob {
    std::string archivePath;
    std::vector<std::string> specs;  // absolute, or relative to the current folder
    bool recurse = false;
    int level = 6;    // 0 stores every member
    int threads = 0;  // deflate workers; 0: one per processor
    // Receives every message, on the calling thread ("  adding: a.txt (deflated 61%)\n").
    std::function<void(const std::string&)> message;
    // Polled between members and every 64 KiB; non-zero stops the run.
    const std::atomic<int>* abort = nullptr;
    // Bytes of file data in flight between the reader, the workers and the writer.
    size_t memoryBudget = 64u << 20;
};

// Builds the archive. The archive is written under a temporary name beside its path and takes
// that path only when complete: a run that fails or is aborted leaves nothing there (and leaves an
// existing file at the path as it was).
int writeZipArchive(const ZipJob& job);
