// A small HTTP/1.0 client: one POST of a URL-encoded form per connection, the reply kept as text.
// No redirects, no chunked transfer, no proxies, no TLS.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Results of HttpPost besides an HTTP status code (a positive number).
inline constexpr int kHttpNoCompleteReply = 0;  // closed before a complete header, or empty status
inline constexpr int kHttpMalformed = -1;       // URL without "://", or a reply that is not HTTP
inline constexpr int kHttpNotHttpScheme = -2;
inline constexpr int kHttpNoSocket = -3;
inline constexpr int kHttpConnectFailed = -4;
inline constexpr int kHttpReceiveFailed = -10;  // a receive failed or waited longer than allowed

// The pieces of a URL. A port written in the URL stays part of host.
struct UrlParts {
    std::string scheme;  // before the first "://"
    std::string host;    // after "://" up to the first "/", or to the end
    std::string path;    // from that "/" up to the first "?" after it; empty without a "/"
    std::string query;   // after that "?"; never sent
};

// False exactly when the URL holds no "://"; all parts are then empty.
bool SplitUrl(const std::string& url, UrlParts& parts);

// Examines a reply received so far. Returns 0 while the header is incomplete (or when the status
// token is empty), -1 for a malformed reply, otherwise the status code. bodyReceived is set once
// the blank line ending the header has been seen; declaredLength (-1 without a "Content-Length:"
// line) only when a status code is returned.
int ParseReplyHeader(const std::string& reply, int64_t& declaredLength, int64_t& bodyReceived);

// Posts body (already URL-encoded, sent unchanged) to an http URL on the given port and collects
// the reply into reply, which is cleared first and holds whatever was received when the call
// returns. onSent, when given, runs on the calling thread right after the request has been sent.
// Returns the status code or one of the kHttp codes above. Every wait dispatches the thread's
// window messages through the platform's socket wait hook.
int HttpPost(const std::string& body, const std::string& url, uint16_t port, std::string& reply,
             const std::function<void()>& onSent = {});

// The client's configuration, one for the whole program; applyWebSettings fills it from the
// settings. The host name goes into the "Host:" line of every request.
void setHttpHostName(const std::string& host);
const std::string& httpHostName();
// How long one receive (or one wait to send) may wait before the call gives up with -10.
void setHttpReceiveTimeout(unsigned milliseconds);
unsigned httpReceiveTimeout();
