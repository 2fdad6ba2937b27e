/*
 * Sends a mail through an SMTP relay with libcurl. Each call of send makes its own curl handle, so
 * only the relay address lives on between calls. During the blocking transfer curl pulls the
 * message through readUpload, and send reports whether the whole exchange succeeded.
 */
#include <curl/curl.h>

#include <algorithm>
#include <cstring>

#include "idservice/mailer.h"

namespace {

struct Upload {
    const std::string* text;
    size_t at = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    // Once all is copied n is 0, which curl takes as the end of the message: 20 bytes through a
    // buffer of 16 give 16, 4 and 0.
    size_t n = std::min(size * count, upload->text->size() - upload->at);
    std::memcpy(buffer, upload->text->data() + upload->at, n);
    upload->at += n;
    return n;
}

class SmtpMailer : public Mailer {
  public:
    explicit SmtpMailer(std::string relay) : relay_(std::move(relay)) {}

    bool send(const std::string& from, const std::string& to, const std::string& message) override {
        CURL* curl = curl_easy_init();
        if (!curl) return false;
        Upload upload{&message};
        const std::string mailFrom = "<" + from + ">";
        const std::string rcpt = "<" + to + ">";
        curl_slist* recipients = curl_slist_append(nullptr, rcpt.c_str());
        curl_easy_setopt(curl, CURLOPT_URL, relay_.c_str());
        curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.c_str());
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
        curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        // Keeps curl from using signals for its timeouts, which do not suit a process with several
        // threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
        CURLcode rc = curl_easy_perform(curl);
        // curl keeps a pointer to this list rather than a copy, so it is freed only after the
        // transfer.
        curl_slist_free_all(recipients);
        curl_easy_cleanup(curl);
        return rc == CURLE_OK;
    }

  private:
    std::string relay_;
};

}  // namespace

std::unique_ptr<Mailer> makeSmtpMailer(const std::string& relayUrl) {
    return std::make_unique<SmtpMailer>(relayUrl);
}
