/*
 * Delivers mail by writing each message to a file in a folder. send writes and syncs a hidden
 * temporary file, then renames it, so the .eml name appears only when the whole message is there.
 */
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>

#include "idservice/confirmation_numbers.h"
#include "idservice/mailer.h"
#include "platform/random.h"

namespace {

class OutboxMailer : public Mailer {
  public:
    explicit OutboxMailer(std::string folder) : folder_(std::move(folder)) {}

    // Sender and recipient are not used: the file holds only the message text, headers included.
    bool send(const std::string&, const std::string&, const std::string& message) override {
        uint32_t random = 0;
        platform::systemRandom(&random, sizeof random);
        char name[96];
        // The counter separates messages of one process and the process number those of several,
        // even within the same second.
        std::snprintf(name, sizeof name, "%lld-%d-%llu-%08x", static_cast<long long>(time(nullptr)),
                      static_cast<int>(getpid()),
                      static_cast<unsigned long long>(counter_.fetch_add(1)), random);
        // Same folder as the final name, so the rename stays within one file system, where it is
        // atomic.
        const std::string temporary = folder_ + "/." + name + ".tmp";
        const std::string final = folder_ + "/" + name + ".eml";
        // O_EXCL makes an existing file an error instead of overwriting it. That file is not ours,
        // so this return does not unlink it.
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
        if (fd < 0) return false;
        size_t done = 0;
        bool ok = true;
        while (done < message.size()) {
            // write may take only part of the data, so the loop goes on from done.
            ssize_t n = write(fd, message.data() + done, message.size() - done);
            if (n < 0) {
                ok = false;
                break;
            }
            done += static_cast<size_t>(n);
        }
        // The mail stands for an acknowledged submission: it must survive a crash once renamed.
        ok = ok && fsync(fd) == 0;
        // close stands first so that it runs even after an earlier failure.
        ok = close(fd) == 0 && ok;
        if (ok && rename(temporary.c_str(), final.c_str()) == 0) return true;
        unlink(temporary.c_str());
        return false;
    }

  private:
    std::string folder_;
    // Atomic, so sends running at the same time draw different numbers.
    std::atomic<unsigned long long> counter_{0};
};

}  // namespace

std::unique_ptr<Mailer> makeOutboxMailer(const std::string& folder) {
    return std::make_unique<OutboxMailer>(folder);
}
