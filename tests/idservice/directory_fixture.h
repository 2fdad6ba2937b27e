// A directory on a real store, with the mail it sends kept for the test to read.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "idservice/directory.h"
#include "idservice/entry_store.h"
#include "idservice/mailer.h"
#include "tests/idservice/submissions.h"

namespace idtest {

struct SentMail {
    std::string from, to, text;
};

class RecordingMailer : public Mailer {
  public:
    bool send(const std::string& from, const std::string& to, const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex);
        if (failing) return false;
        sent.push_back({from, to, text});
        return true;
    }
    std::mutex mutex;
    std::vector<SentMail> sent;
    bool failing = false;
};

// The two numbers of a confirmation mail, from its "Conf. #1:" and "Conf. #2:" lines.
bool numbersInMail(const std::string& text, std::string& first, std::string& second);

// "sqlite" (a file in a scratch folder) or "postgresql" (the server the test run started, named
// by QVN_TEST_POSTGRES; each store gets a database of its own). Null when the backend is not
// available; reason says why.
std::unique_ptr<EntryStore> openTestStore(const std::string& backend, std::string& reason);

}  // namespace idtest
