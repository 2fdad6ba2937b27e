/*
 * Turns the caller's record into a ZipJob and runs writeZipArchive on it. One abort flag serves
 * all runs, and a run does not clear it: once set, it also stops later runs until setZipAbort(0)
 * is called.
 */
#include <atomic>

#include "zipdll2/zip_up_record.h"
#include "zipdll2/zip_writer.h"

namespace {
std::atomic<int> abortFlag{0};
}

void setZipAbort(int flag) { abortFlag.store(flag != 0 ? 1 : 0); }

int zipUpFiles(const ZipUpRecord& record) {
    if (record.archivePath == nullptr || record.specCount < 0 ||
        (record.specCount > 0 && record.specs == nullptr)) {
        return kZipBadParameters;
    }
    ZipJob job;
    job.archivePath = record.archivePath;
    // Null entries in the list are skipped, not treated as an error.
    for (int32_t i = 0; i < record.specCount; ++i) {
        if (record.specs[i] != nullptr) job.specs.emplace_back(record.specs[i]);
    }
    job.recurse = record.recurse == 1;
    job.level = record.levelDigit >= '0' && record.levelDigit <= '9' ? record.levelDigit - '0' : 6;
    job.abort = &abortFlag;
    if (ZipMessageCallback callback = record.messageCallback) {
        job.message = [callback](const std::string& text) {
            callback(0, static_cast<int>(text.size()), text.c_str());
        };
    }
    return writeZipArchive(job);
}
