// The directory's mail as RFC 5322 messages. Addresses and the subject are checked before they
// reach a header, so no outside text can add a header line.
#pragma once

#include <string>

// One plain address (local part "@" domain) of printable ASCII without blanks, quotes, angle
// brackets, commas or line breaks, at most 254 characters.
bool isSingleAddress(const std::string& address);

struct MailMessage {
    std::string from;
    std::string to;
    std::string subject;  // printable ASCII, no line breaks
    std::string body;     // lines ended by CR LF or LF; any bytes
};

// The message with Date, Message-ID and MIME headers and CR LF line ends; a body of plain ASCII
// goes as it is, any other as quoted-printable UTF-8. False (text empty) when an address or the
// subject does not pass the checks above.
bool composeMail(const MailMessage& message, int64_t now, std::string& text);
