// URLs and server replies as the HTTP client meets them: the first line of the input is a URL,
// the first byte after it sets the chunk size, and the rest is a reply that arrives in such chunks,
// each joined as text and examined afresh as the client does.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "web/http_post.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

void checkUrl(const std::string& url) {
    UrlParts parts;
    const bool ok = SplitUrl(url, parts);
    require(ok == (url.find("://") != std::string::npos));
    if (!ok) {
        require(parts.scheme.empty() && parts.host.empty() && parts.path.empty() &&
                parts.query.empty());
        return;
    }
    std::string joined = parts.scheme + "://" + parts.host + parts.path;
    if (joined.size() < url.size()) joined += "?" + parts.query;
    require(joined == url);
    require(parts.path.empty() || parts.path[0] == '/');
    require(parts.host.find('/') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const char* newline = static_cast<const char*>(std::memchr(text, '\n', size));
    const size_t urlLength = newline ? static_cast<size_t>(newline - text) : size;
    checkUrl(std::string(text, urlLength));
    if (!newline || urlLength + 2 > size) return 0;

    const size_t chunk = 1 + data[urlLength + 1] % 64;
    std::string reply;
    for (size_t at = urlLength + 2; at < size; at += chunk) {
        const size_t n = size - at < chunk ? size - at : chunk;
        reply.append(text + at, strnlen(text + at, n));
        int64_t declared = -7;
        int64_t body = -7;
        const int code = ParseReplyHeader(reply, declared, body);
        require(code >= -1);
        require(body == -7 || (body >= 0 && static_cast<size_t>(body) + 4 <= reply.size()));
        if (code > 0) require(declared >= -1);
        if (code == 0 || code == -1) require(declared == -7);
    }
    return 0;
}
