// URL splitting and reply-header examination, without a network.
#include <gtest/gtest.h>

#include <string>

#include "web/http_post.h"

namespace {

// The scheme ends at the first "://", which is the one thing a URL must have; even "://" alone is
// accepted with four empty parts. The path starts at the next "/" and the query after the first
// "?" in it, so "/a/b?x=1?y=2" gives the query "x=1?y=2".
TEST(SplitUrl, Parts) {
    struct Case {
        const char* url;
        bool ok;
        UrlParts parts;
    };
    const Case cases[] = {
        {"http://ids.brantoval.example/cgi-bin/submitid.cgi",
         true,
         {"http", "ids.brantoval.example", "/cgi-bin/submitid.cgi", ""}},
        {"HTTP://host:8080/a/b?x=1?y=2", true, {"HTTP", "host:8080", "/a/b", "x=1?y=2"}},
        {"http://host", true, {"http", "host", "", ""}},
        {"http://host?q=1", true, {"http", "host?q=1", "", ""}},  // no "/": no path, no query
        {"http://host/?", true, {"http", "host", "/", ""}},
        {"https://host/p://q", true, {"https", "host", "/p://q", ""}},
        {"://", true, {"", "", "", ""}},
        {"host/cgi-bin/x", false, {}},
        {"http:/host/x", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Filled beforehand so that a failed split is seen to empty the parts instead of leaving
        // old values.
        UrlParts parts{"stale", "stale", "stale", "stale"};
        EXPECT_EQ(SplitUrl(c.url, parts), c.ok);
        EXPECT_EQ(parts.scheme, c.parts.scheme);
        EXPECT_EQ(parts.host, c.parts.host);
        EXPECT_EQ(parts.path, c.parts.path);
        EXPECT_EQ(parts.query, c.parts.query);
    }
}

TEST(ParseReplyHeader, CodesLengthsAndCounts) {
    // Differs from -1, which ParseReplyHeader stores itself when a complete header declares no
    // length.
    constexpr int64_t kUnset = -99;
    struct Case {
        std::string reply;
        int code;
        int64_t declared;  // kUnset: left alone
        int64_t body;      // kUnset: left alone
    };
    // A result of 0 means no status yet: the blank line is still missing, or the status token is
    // empty. A result of -1 means the reply can never become valid, which "HTTX/" already shows
    // while "HTTP" may still grow. The letters of "HTTP/" match in either case, but
    // "Content-Length" only as written. A code too large for an int is held at 2147483647. The
    // last row has 19 header bytes and 3 body bytes, and the explicit 22 keeps its zero byte.
    const Case cases[] = {
        {"", 0, kUnset, kUnset},
        {"HTTP", 0, kUnset, kUnset},
        {"HTTX/", -1, kUnset, kUnset},
        {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n", 0, kUnset, kUnset},
        {"hTtP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab", 200, 5, 2},
        {"HTTP/1.0 404 Not Found\r\n\r\n", 404, -1, 0},
        {"HTTP/1.0 200 OK\r\ncontent-length: 5\r\n\r\nhello", 200, -1, 5},
        {"HTTP/1.0 200 OK\r\nContent-Length:\t 12 \r\n\r\n", 200, 12, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 1 2\r\n\r\n", -1, kUnset, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: -3\r\n\r\n", -1, kUnset, 0},
        {"HTTP/1.0 2x0 OK\r\n\r\nbody", -1, kUnset, 4},  // the body count comes first
        {"HTTP/1.0 200\r\n\r\n", 200, -1, 0},            // trimmed token
        {"HTTP/1.0\r\n\r\n", 0, kUnset, 0},              // no blank: empty token
        {"HTTP/1.0  200 OK\r\n\r\n", 0, kUnset, 0},      // two blanks: empty token
        {"HTTP/1.0 99999999999 Big\r\n\r\n", 2147483647, -1, 0},
        {std::string("HTTP/1.0 200 OK\r\n\r\nx\0y", 22), 200, -1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        int64_t declared = kUnset;
        int64_t body = kUnset;
        EXPECT_EQ(ParseReplyHeader(c.reply, declared, body), c.code);
        EXPECT_EQ(declared, c.declared);
        EXPECT_EQ(body, c.body);
    }
}

}  // namespace
