// The check of one file on a worker thread, so that the window stays responsive through a file of
// gigabytes: it reports how far it has read and stops when asked.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "verify/signed_file_check.h"

// What the worker tells the window. Posting only queues the notice: the window thread handles it.
enum class CheckNotice : int {
    Progress = 1,  // value: per mille of the file read
    Finished = 2,  // the report is ready for FileCheck::finish
};

class FileCheck {
  public:
    using Post = std::function<void(CheckNotice notice, int value)>;

    FileCheck() = default;
    FileCheck(const FileCheck&) = delete;
    FileCheck& operator=(const FileCheck&) = delete;
    // Stops a check still running and waits for its worker.
    ~FileCheck();

    // Starts the check of path, judged at now. post is called from the worker: Progress whenever
    // the per-mille figure of the read position changes, then Finished once. False when the worker
    // cannot be started.
    bool start(const std::string& path, int64_t now, Post post);
    // Asks the worker to stop at its next read; its report then ends as a read error.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }
    bool running() const { return worker_.joinable(); }
    // After Finished: waits for the worker's last steps and hands over its report.
    VerifyReport finish();

  private:
    std::thread worker_;
    std::atomic<bool> cancelled_{false};
    VerifyReport report_;
};
