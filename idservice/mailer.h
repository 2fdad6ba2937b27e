// Where the directory's mail goes: a relay over SMTP, or an outbox folder when none is set.
#pragma once

#include <memory>
#include <string>

class Mailer {
  public:
    virtual ~Mailer() = default;
    // Hands over one composed RFC 5322 message; false when it was not accepted.
    virtual bool send(const std::string& from, const std::string& to,
                      const std::string& message) = 0;
};

// One file a message in folder, written under a temporary name and renamed to "<time>-<n>.eml",
// so a reader of the folder never sees half a message.
std::unique_ptr<Mailer> makeOutboxMailer(const std::string& folder);

// SMTP to relayUrl ("smtp://host:port"), through libcurl.
std::unique_ptr<Mailer> makeSmtpMailer(const std::string& relayUrl);
