#include "product_version.h"
#include "web/http_post.h"

#include <climits>
#include <cstring>

#include "platform/socket.h"
#include "web/web_defaults.h"

namespace {

constexpr size_t kReceiveChunk = 1000;
constexpr unsigned kPauseAfterConnectMs = 500;

std::string& configuredHost() {
    static std::string host = kDefaultIdServerHost;
    return host;
}

unsigned& configuredTimeout() {
    static unsigned milliseconds = kDefaultHttpReceiveTimeoutSeconds * 1000u;
    return milliseconds;
}

bool isTrimmed(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isTrimmed(text[begin])) ++begin;
    while (end > begin && isTrimmed(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// The decimal value of a text of digits only (empty is 0); false for any other character. Values
// beyond the int range stay at its largest value.
bool decimalValue(const std::string& text, int64_t& value) {
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        if (value < INT_MAX) value = value * 10 + (c - '0');
        if (value > INT_MAX) value = INT_MAX;
    }
    return true;
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A received chunk joins the reply as text: whatever follows a zero byte in it is not kept.
void appendAsText(std::string& reply, const char* chunk, size_t count) {
    reply.append(chunk, strnlen(chunk, count));
}

std::string assembleRequest(const std::string& path, const std::string& body) {
    // A URL without a path still needs a request target.
    const std::string& target = path.empty() ? std::string("/") : path;
    const std::string length = std::to_string(body.size());
    std::string request;
    request.reserve(target.size() + configuredHost().size() + length.size() + body.size() + 256);
    request += "POST ";
    request += target;
    request += " HTTP/1.0\r\n";
    request += "Connection: Keep-Alive\r\n";
    request += "User-Agent: Quorvane/" QVN_VERSION " (Win95; I)\r\n";
    request += "Host: ";
    request += configuredHost();
    request += "\r\n";
    request += "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n";
    request += "Content-type: application/x-www-form-urlencoded\r\n";
    request += "Content-length: ";
    request += length;
    request += "\r\n\r\n";
    request += body;
    return request;
}

}  // namespace

bool SplitUrl(const std::string& url, UrlParts& parts) {
    parts = UrlParts{};
    const size_t mark = url.find("://");
    if (mark == std::string::npos) return false;
    parts.scheme = url.substr(0, mark);
    const size_t hostStart = mark + 3;
    const size_t slash = url.find('/', hostStart);
    if (slash == std::string::npos) {
        parts.host = url.substr(hostStart);
        return true;
    }
    parts.host = url.substr(hostStart, slash - hostStart);
    const size_t question = url.find('?', slash);
    if (question == std::string::npos) {
        parts.path = url.substr(slash);
    } else {
        parts.path = url.substr(slash, question - slash);
        parts.query = url.substr(question + 1);
    }
    return true;
}

int ParseReplyHeader(const std::string& reply, int64_t& declaredLength, int64_t& bodyReceived) {
    if (reply.size() < 5) return 0;
    if (!equalsIgnoringCase(reply.substr(0, 5), "HTTP/")) return -1;
    const size_t headerEnd = reply.find("\r\n\r\n");
    if (headerEnd == std::string::npos) return 0;
    bodyReceived = static_cast<int64_t>(reply.size() - headerEnd - 4);

    // The status and the length are looked for in everything after the first blank.
    const size_t blank = reply.find(' ');
    const std::string rest = blank == std::string::npos ? std::string() : reply.substr(blank + 1);
    int64_t status = 0;
    if (!decimalValue(trim(rest.substr(0, rest.find(' '))), status)) return -1;

    int64_t length = -1;
    static const char kLengthLabel[] = "Content-Length:";
    const size_t label = rest.find(kLengthLabel);
    if (label != std::string::npos) {
        const size_t valueStart = label + sizeof kLengthLabel - 1;
        const size_t lineEnd = rest.find("\r\n", valueStart);
        const std::string value = rest.substr(
            valueStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - valueStart);
        if (!decimalValue(trim(value), length)) return -1;
    }
    if (status != 0) declaredLength = length;
    return static_cast<int>(status);
}

// One call goes through four phases on one connection: connect, send the whole request, read the
// header, read the body. The header phase re-examines the whole reply after every chunk until
// ParseReplyHeader gives a verdict or the server closes; the body phase then reads until the
// declared length has arrived, or, with no length declared, until the server closes.
int HttpPost(const std::string& body, const std::string& url, uint16_t port, std::string& reply,
             const std::function<void()>& onSent) {
    reply.clear();
    UrlParts parts;
    if (!SplitUrl(url, parts)) return kHttpMalformed;
    if (!equalsIgnoringCase(parts.scheme, "http")) return kHttpNotHttpScheme;

    platform::StreamSocket socket;
    if (!socket.create()) return kHttpNoSocket;
    if (!socket.connect(parts.host, port)) return kHttpConnectFailed;
    platform::waitDispatching(kPauseAfterConnectMs);

    const unsigned timeout = configuredTimeout();
    // A failed send is not judged here: the receive that follows meets the broken connection.
    const std::string request = assembleRequest(parts.path, body);
    for (size_t sent = 0; sent < request.size();) {
        int n = socket.send(request.data() + sent, request.size() - sent, timeout);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    if (onSent) onSent();

    char chunk[kReceiveChunk];
    int64_t declaredLength = -1;
    int64_t bodyReceived = 0;
    int code = ParseReplyHeader(reply, declaredLength, bodyReceived);
    while (code == 0) {
        int n = socket.receive(chunk, sizeof chunk, timeout);
        if (n < 0) return kHttpReceiveFailed;
        if (n == 0) return kHttpNoCompleteReply;
        appendAsText(reply, chunk, static_cast<size_t>(n));
        code = ParseReplyHeader(reply, declaredLength, bodyReceived);
    }
    if (code < 0) return kHttpMalformed;

    while (declaredLength == -1 || bodyReceived < declaredLength) {
        int n = socket.receive(chunk, sizeof chunk, timeout);
        if (n < 0) return kHttpReceiveFailed;
        if (n == 0) break;
        bodyReceived += n;
        appendAsText(reply, chunk, static_cast<size_t>(n));
    }
    return code;
}

void setHttpHostName(const std::string& host) { configuredHost() = host; }

const std::string& httpHostName() { return configuredHost(); }

void setHttpReceiveTimeout(unsigned milliseconds) { configuredTimeout() = milliseconds; }

unsigned httpReceiveTimeout() { return configuredTimeout(); }
