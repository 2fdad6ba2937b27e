// HttpPost against the scripted server: the request as it arrives, and the result of every kind of
// reply a server may give.
#include <gtest/gtest.h>

#include <string>

#include "platform/socket.h"
#include "tests/web/script_server_client.h"
#include "web/http_post.h"

namespace {

using scripted::hold;
using scripted::pause;
using scripted::script;
using scripted::send;

constexpr const char* kPath = "/cgi-bin/submitid.cgi";
// Long enough for any pause of a script, short enough that a wrongly awaited close shows as -10.
constexpr unsigned kTimeoutMs = 2500;
// Longer than kTimeoutMs, so on a connection held open this long a client that waits for the close
// runs into its own timeout first.
constexpr int kHoldMs = 8000;

std::string expectedRequest(const std::string& target, const std::string& body) {
    return "POST " + target + " HTTP/1.0\r\n" +
           "Connection: Keep-Alive\r\n"
           "User-Agent: Quorvane/1.2 (Win95; I)\r\n"
           "Host: ids.brantoval.example\r\n"
           "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
           "Content-type: application/x-www-form-urlencoded\r\n"
           "Content-length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A form body of exactly size bytes.
std::string formBody(size_t size) {
    // The start is 20 bytes and each repeat adds 19. For size 5000 the loop stops at 20 + 263 * 19
    // = 5017 and resize cuts it to 5000, possibly inside an escape, which is harmless as the body
    // is only compared. Size 0 skips the loop and cuts everything.
    std::string body = "Action=0&data=%0D%0A";
    while (body.size() < size) body += "Name%3A+A%2DZ%0D%0A";
    body.resize(size);
    return body;
}

class HttpPostTest : public testing::Test {
  protected:
    // A failed assertion here keeps the test body from running, so no test goes on with port 0.
    // The host name and the timeout are settings outside HttpPost's arguments and are therefore
    // set again before each test.
    void SetUp() override {
        ASSERT_TRUE(server.connect()) << "no QVN_TEST_SERVER: run through with_script_server.sh";
        setHttpHostName("ids.brantoval.example");
        setHttpReceiveTimeout(kTimeoutMs);
    }
    // Holds no port on purpose: HttpPost takes the port as an argument of its own.
    std::string url(const std::string& rest = kPath) const { return "http://127.0.0.1" + rest; }

    scripted::ScriptServer server;
};

TEST_F(HttpPostTest, RequestArrivesByteForByte) {
    // No script is queued here, so the server gives its standard "ok" answer. The sizes cover an
    // empty body and bodies of several thousand bytes, which must arrive whole.
    for (size_t size : {0u, 5000u, 20000u}) {
        SCOPED_TRACE(size);
        const std::string body = formBody(size);
        std::string reply;
        EXPECT_EQ(HttpPost(body, url(), server.httpPort(), reply), 200);
        EXPECT_EQ(reply, "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
        EXPECT_EQ(server.lastRequest(), expectedRequest(kPath, body));
    }
}

TEST_F(HttpPostTest, RequestTargetComesFromThePathAlone) {
    struct Case {
        const char* url;
        const char* target;
    };
    const Case cases[] = {
        {"HTTP://127.0.0.1/cgi-bin/submitid.cgi", "/cgi-bin/submitid.cgi"},  // scheme in capitals
        {"http://127.0.0.1/a/b.cgi?x=1&y=/2", "/a/b.cgi"},                   // query not sent
        {"http://127.0.0.1", "/"},                                           // no path at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string reply;
        // The status alone would not show a wrong target, so the request is read back from the
        // server as well.
        EXPECT_EQ(HttpPost("a=1", c.url, server.httpPort(), reply), 200);
        EXPECT_EQ(server.lastRequest(), expectedRequest(c.target, "a=1"));
    }
}

TEST_F(HttpPostTest, FailuresBeforeAnyReply) {
    struct Case {
        std::string url;
        uint16_t port;
        int expected;
    };
    const std::string withPort = "http://127.0.0.1:" + std::to_string(server.httpPort()) + kPath;
    const Case cases[] = {
        {"127.0.0.1/cgi-bin/submitid.cgi", server.httpPort(), kHttpMalformed},
        {"http:/127.0.0.1/x", server.httpPort(), kHttpMalformed},
        {"https://127.0.0.1/x", server.httpPort(), kHttpNotHttpScheme},
        {"ftp://127.0.0.1/x", server.httpPort(), kHttpNotHttpScheme},
        {"://127.0.0.1/x", server.httpPort(), kHttpNotHttpScheme},
        {withPort, server.httpPort(), kHttpConnectFailed},  // the port stays in the host name
        {"http://127.0.0.1/x", server.closedPort(), kHttpConnectFailed},
        {"http://no-such-host.invalid/x", 80, kHttpConnectFailed},
        {"http:///x", server.httpPort(), kHttpConnectFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The server keeps counting across tests, so the count is compared with its value before
        // the call, not with zero.
        const int before = server.connectionCount();
        // Old text in the output string must be gone even when the call fails before it connects.
        std::string reply = "left over";
        EXPECT_EQ(HttpPost("a=1", c.url, c.port, reply), c.expected);
        EXPECT_EQ(reply, "");
        EXPECT_EQ(server.connectionCount(), before) << "no connection may reach the server";
    }
}

struct ReplyCase {
    const char* name;
    std::string steps;
    int expected;
    std::string reply;  // the reply text the call must leave
};

TEST_F(HttpPostTest, ScriptedReplies) {
    const std::string ok5 = "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello";
    // Ends with a line break but holds no blank line, and the next repeat starts with "HTTP", so
    // no number of repeats completes the header.
    const std::string noEnd = "HTTP/1.0 200 OK\r\nX-Filler: yyyyyyyyyyyyyyyyyyy\r\n";
    // A script that ends with hold keeps the connection open, so success there proves that the
    // declared length ended the call; a script without it closes after its last step. The pauses
    // make the parts arrive in separate receives. In the last row "ab\0cd" counts as 5 body bytes
    // though only "ab" reaches the reply; "ef" makes 7, the declared length, and the text is
    // "abef". After a failure the reply still holds what had arrived.
    const ReplyCase cases[] = {
        {"declared length met in the header's chunk, server stays open",
         script({send(ok5), hold(kHoldMs)}), 200, ok5},
        {"body completes the declared length in a later receive",
         script({send("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nhello"), pause(300),
                 send("world"), hold(kHoldMs)}),
         200, "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nhelloworld"},
        {"declared length 0",
         script({send("HTTP/1.0 204 None\r\nContent-Length: 0\r\n\r\n"), hold(kHoldMs)}), 204,
         "HTTP/1.0 204 None\r\nContent-Length: 0\r\n\r\n"},
        {"header split inside the status line",
         script({send("HTTP/1.0 2"), pause(300), send("01 Made\r\nContent-Length: 3\r\n"),
                 pause(300), send("\r\nabc"), hold(kHoldMs)}),
         201, "HTTP/1.0 201 Made\r\nContent-Length: 3\r\n\r\nabc"},
        {"length under another capitalisation is read until the close",
         script({send("HTTP/1.0 200 OK\r\ncontent-length: 5\r\n\r\nhello"), pause(300),
                 send(" and more")}),
         200, "HTTP/1.0 200 OK\r\ncontent-length: 5\r\n\r\nhello and more"},
        {"no length is read until the close",
         script({send("HTTP/1.0 200 OK\r\n\r\nfirst"), pause(300), send(" second")}), 200,
         "HTTP/1.0 200 OK\r\n\r\nfirst second"},
        {"lower-case status line", script({send("http/1.1 404 Not Found\r\n\r\n")}), 404,
         "http/1.1 404 Not Found\r\n\r\n"},
        {"status token with a letter", script({send("HTTP/1.0 2x0 OK\r\n\r\nbody")}),
         kHttpMalformed, "HTTP/1.0 2x0 OK\r\n\r\nbody"},
        {"declared length with a letter",
         script({send("HTTP/1.0 200 OK\r\nContent-Length: 1O\r\n\r\n"), hold(kHoldMs)}),
         kHttpMalformed, "HTTP/1.0 200 OK\r\nContent-Length: 1O\r\n\r\n"},
        {"no HTTP/ at the start", script({send("<html>not http</html>"), hold(kHoldMs)}),
         kHttpMalformed, "<html>not http</html>"},
        {"empty status token", script({send("HTTP/1.0\r\n\r\n")}), kHttpNoCompleteReply,
         "HTTP/1.0\r\n\r\n"},
        {"close without a reply", script({}), kHttpNoCompleteReply, ""},
        {"header that never ends", script({send(noEnd, 20000)}), kHttpNoCompleteReply, ""},
        {"silence after the request", script({hold(kHoldMs)}), kHttpReceiveFailed, ""},
        {"silence after part of the body",
         script({send("HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nhalf"), hold(kHoldMs)}),
         kHttpReceiveFailed, "HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nhalf"},
        {"zero byte in the header's chunk hides the rest of the chunk",
         script({send(std::string("HTTP/1.0 200 OK\r\n\0\r\n\r\nlost", 26))}), kHttpNoCompleteReply,
         "HTTP/1.0 200 OK\r\n"},
        {"bytes after a zero byte in the body still count",
         script({send("HTTP/1.0 200 OK\r\nContent-Length: 7\r\n\r\n"), pause(300),
                 send(std::string("ab\0cd", 5)), pause(300), send("ef"), hold(kHoldMs)}),
         200, "HTTP/1.0 200 OK\r\nContent-Length: 7\r\n\r\nabef"},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A script serves one connection, so it is queued anew before each call. If queueing
        // failed, the call would meet the standard answer, hence the assertion.
        ASSERT_TRUE(server.queue(c.steps));
        std::string reply;
        EXPECT_EQ(HttpPost("a=1", url(), server.httpPort(), reply), c.expected);
        // The expected text of this case is too long for the table, so its row leaves the reply
        // empty and the text is built here from the same 20000 repeats.
        if (std::string(c.name) == "header that never ends") {
            std::string whole;
            for (int i = 0; i < 20000; ++i) whole += noEnd;
            EXPECT_EQ(reply, whole);
        } else {
            EXPECT_EQ(reply, c.reply);
        }
    }
}

TEST_F(HttpPostTest, ReplyOfSeveralMegabytes) {
    const std::string header = "HTTP/1.0 200 OK\r\n\r\n";
    const std::string line = "0123456789abcdefghijklmnopqrstuvwxyz\r\n";
    const int lines = 120000;  // about 4.5 MB
    ASSERT_TRUE(server.queue(script({send(header), send(line, lines)})));
    std::string reply;
    EXPECT_EQ(HttpPost("a=1", url(), server.httpPort(), reply), 200);
    // Must hold before the comparisons below: with a reply shorter than one line the subtraction
    // would wrap and compare would throw. The expected size is 19 + 38 * 120000 = 4560019 bytes.
    ASSERT_EQ(reply.size(), header.size() + line.size() * lines);
    EXPECT_EQ(reply.compare(0, header.size(), header), 0);
    EXPECT_EQ(reply.compare(reply.size() - line.size(), line.size(), line), 0);
}

TEST_F(HttpPostTest, NotifiesOnceSentAndDispatchesWhileWaiting) {
    int dispatched = 0;
    // The hook runs while a socket waits, so the counter shows whether waiting leaves room for
    // other work.
    platform::setSocketWaitHook([&dispatched] { ++dispatched; });
    ASSERT_TRUE(server.queue(script({pause(400), send("HTTP/1.0 200 OK\r\n\r\nlate")})));
    std::string reply;
    int notified = 0;
    // The start value tells a callback that never ran from one that saw an empty reply.
    std::string replyWhenNotified = "unset";
    int dispatchedWhenNotified = 0;
    // The callback reads reply while HttpPost is still running, so it records the state at the
    // moment of sending, before the answer delayed by 400 ms.
    const int result = HttpPost("a=1", url(), server.httpPort(), reply, [&] {
        ++notified;
        replyWhenNotified = reply;
        dispatchedWhenNotified = dispatched;
    });
    // The hook refers to a local variable of this test; left installed, it would write to a dead
    // variable on a later socket wait.
    platform::setSocketWaitHook(nullptr);
    EXPECT_EQ(result, 200);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(replyWhenNotified, "");
    // The pause after connecting and the wait for the late reply both keep the messages flowing.
    EXPECT_GT(dispatchedWhenNotified, 0);
    EXPECT_GT(dispatched, dispatchedWhenNotified);
    EXPECT_EQ(reply, "HTTP/1.0 200 OK\r\n\r\nlate");
}

}  // namespace
