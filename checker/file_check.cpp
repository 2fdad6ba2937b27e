/*
 * Verifies a file on a worker thread that reports through the post callback and polls an atomic
 * flag for cancellation. Each start must be followed by finish before the next one.
 */
#include "checker/file_check.h"

#include <system_error>

FileCheck::~FileCheck() {
    cancel();
    if (worker_.joinable()) worker_.join();
}

bool FileCheck::start(const std::string& path, int64_t now, Post post) {
    if (worker_.joinable() || !post) return false;
    cancelled_ = false;
    report_ = VerifyReport();
    try {
        worker_ = std::thread([this, path, now, post = std::move(post)] {
            int shown = -1;
            const ReadWatch watch = [this, &shown, &post](int64_t position, int64_t size) {
                const int permille = size > 0 ? static_cast<int>(position * 1000 / size) : 1000;
                // shown begins at -1, so 0 is posted too; 1500 of 4000 bytes gives 375.
                if (permille != shown) {
                    shown = permille;
                    post(CheckNotice::Progress, permille);
                }
                return !cancelled_;
            };
            report_ = verifySignedFile(path, now, watch);
            // Posted after report_ is stored; the join in finish then makes it readable.
            post(CheckNotice::Finished, 0);
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

VerifyReport FileCheck::finish() {
    if (worker_.joinable()) worker_.join();
    return std::move(report_);
}
