// The directory over real HTTP on loopback: the signer's own client reads every reply code, the
// lookups show what was confirmed, and the limits hold against hostile clients.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <sstream>
#include <thread>

#include "certs/notary_certificate.h"
#include "crypto/signature_scheme.h"
#include "idservice/http_service.h"
#include "idservice/revocation_list.h"
#include "tests/certs/test_keys.h"
#include "tests/idservice/directory_fixture.h"
#include "web/http_post.h"

namespace {

using namespace idtest;
using Clock = std::chrono::steady_clock;

// A store that can be switched off, as a database that went away.
class SwitchableStore : public EntryStore {
  public:
    // Takes over the inner store, and passes calls on to it unless down is set.
    explicit SwitchableStore(std::unique_ptr<EntryStore> inner) : inner_(std::move(inner)) {}
    StoreStatus transact(const std::string& id,
                         const std::function<bool(Entry&, const NextSerial&)>& c) override {
        // While down, the inner store is not called at all, so a refused change leaves nothing
        // behind and the same request can succeed later.
        return down ? StoreStatus::Unavailable : inner_->transact(id, c);
    }
    StoreStatus find(const std::string& id, Entry& e) override {
        return down ? StoreStatus::Unavailable : inner_->find(id, e);
    }
    StoreStatus revoked(std::vector<RevokedId>& ids) override {
        return down ? StoreStatus::Unavailable : inner_->revoked(ids);
    }
    StoreStatus queued(std::vector<std::string>& ids) override {
        return down ? StoreStatus::Unavailable : inner_->queued(ids);
    }
    StoreStatus ping() override { return down ? StoreStatus::Unavailable : inner_->ping(); }
    // Atomic because the test's thread sets it while the service's threads read it.
    std::atomic<bool> down{false};

  private:
    std::unique_ptr<EntryStore> inner_;
};

const SignatureKey& key(int n) { return testcerts::testKey(n); }

// Runs a real HttpService on its own thread against a SQLite store. A test calls start itself,
// because the limits and keys differ, and then talks to the service over loopback. TearDown ends
// the thread before any member is destroyed.
class HttpServiceTest : public testing::Test {
  protected:
    void start(ServiceLimits limits = ServiceLimits(), RevocationList* revocationList = nullptr,
               const SignatureKey* notaryKey = nullptr) {
        std::string reason;
        store = std::make_unique<SwitchableStore>(openTestStore("sqlite", reason));
        DirectoryPolicy policy;
        // With a notary key the policy is changed as well, so that a confirmed entry gets a
        // certificate.
        if (notaryKey) policy.issue = IssuePolicy::Confirmed;
        // The clock stands still at kNow + 5, so times such as revoked_at can be compared exactly.
        // It does not govern the time in the signed revocation list.
        directory = std::make_unique<Directory>(
            *store, mailer, policy, [] { return int64_t{kNow + 5}; }, notaryKey);
        service = std::make_unique<HttpService>(
            *directory, *store, limits,
            [this](const std::string& line) {
                // The lines come from the service's threads while the test may be reading the log.
                std::lock_guard<std::mutex> lock(logMutex);
                log += line + "\n";
            },
            revocationList);
        // Port 0 lets the system choose a free one, so runs side by side do not collide. Binding
        // comes before the thread starts, so the port is known when start returns.
        port = service->bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        runner = std::thread([this] { service->run(); });
        setHttpHostName("ids.brantoval.example");
        setHttpReceiveTimeout(20000);
    }
    void TearDown() override {
        // stop comes first, because run does not return without it and the join would wait
        // forever. Both checks matter when start gave up early; a test that has stopped and joined
        // by itself also passes through here.
        if (service) service->stop();
        if (runner.joinable()) runner.join();
    }

    // Posts as the signer does; the status, with the reply's body in body.
    int post(const std::string& form, std::string* body = nullptr) {
        std::string reply;
        int status = HttpPost(form, "http://127.0.0.1/cgi-bin/submitid.cgi",
                              static_cast<uint16_t>(port), reply);
        // The body begins after the first blank line. A reply without one leaves body empty.
        size_t end = reply.find("\r\n\r\n");
        if (body) *body = end == std::string::npos ? "" : reply.substr(end + 4);
        return status;
    }
    std::string addForm(const SignatureKey& k, int32_t date = kNow) {
        SubmissionParts p;
        // The name carries markup and letters outside ASCII, so the lookups show whether each
        // format escapes and encodes it properly.
        p.fields = sampleFields("Ann <script>alert(1)</script> Ærø");
        p.date = date;
        return formBody(k, p);
    }
    std::string confirmForm(const SignatureKey& k, int32_t date = kNow + 1) {
        // Takes the numbers of the last mail, so the latest ADD must have been accepted and must
        // be for the same key.
        std::string first, second;
        numbersInMail(mailer.sent.back().text, first, second);
        SubmissionParts p;
        p.action = IdAction::Confirm;
        p.fields = sampleFields();
        p.code = codeFor(signatureIdOfKey(k), first, second);
        p.date = date;
        return formBody(k, p);
    }
    // Each call opens a new connection. Without an Accept header the lookup answers in JSON. The
    // result is empty when no reply came, so tests check it before reading through it.
    httplib::Result get(const std::string& path, const std::string& accept = "") {
        httplib::Client client("127.0.0.1", port);
        httplib::Headers headers;
        if (!accept.empty()) headers.emplace("Accept", accept);
        return client.Get(path, headers);
    }

    RecordingMailer mailer;
    std::unique_ptr<SwitchableStore> store;
    std::unique_ptr<Directory> directory;
    std::unique_ptr<HttpService> service;
    std::thread runner;
    int port = 0;
    std::mutex logMutex;
    std::string log;
};

// A connected socket to the service, for clients the signer would never be.
int connectTo(int port) {
    // The caller closes the returned descriptor; -1 means that the service did not take the
    // connection.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST_F(HttpServiceTest, TheSignersClientReadsEveryReplyCode) {
    ServiceLimits limits;
    limits.maxBodyBytes = 4000;  // the signer's client sends at most 10,000 bytes
    // Six posts come before the loop below, so if each counts, five more fit and the loop's sixth
    // is the first to get 429. Eight rounds leave room for a turning minute.
    limits.requestsPerMinute = 11;
    start(limits);
    std::string body;
    EXPECT_EQ(post("Action=0", &body), 400);
    EXPECT_NE(body.find("could not be read"), std::string::npos) << body;
    SubmissionParts bad;
    bad.fields = sampleFields();
    bad.notaryName = "Someone Else";
    EXPECT_EQ(post(formBody(key(0), bad), &body), 403);
    SubmissionParts revoke;
    revoke.action = IdAction::Revoke;
    revoke.fields = sampleFields();
    EXPECT_EQ(post(formBody(key(0), revoke), &body), 409);
    EXPECT_NE(body.find("nothing to revoke"), std::string::npos) << body;
    // 6000 bytes lie above the service's limit of 4000 and below what the client can send, so it
    // is the service that refuses.
    EXPECT_EQ(post("Action=0&data=\r\n" + std::string(6000, 'A'), &body), 413);
    EXPECT_NE(body.find("Too much data"), std::string::npos) << body;
    // The post during the outage must store nothing and send no mail: the same form is accepted as
    // soon as the store is back.
    store->down = true;
    EXPECT_EQ(post(addForm(key(0)), &body), 503);
    EXPECT_NE(body.find("try again"), std::string::npos) << body;
    store->down = false;
    EXPECT_EQ(post(addForm(key(0)), &body), 200);
    EXPECT_NE(body.find("Conf. #1"), std::string::npos) << body;
    // The limit counts the previous minute in part, so a minute turning during the test may let
    // one more through.
    int limited = 0;
    // The form is the one already accepted, so these are retries that get 200 until the limit is
    // reached.
    for (int i = 0; i < 8 && limited != 429; ++i) limited = post(addForm(key(0)), &body);
    EXPECT_EQ(limited, 429);
    EXPECT_NE(body.find("wait a minute"), std::string::npos) << body;
    // One line a request, without the numbers or the body.
    std::string first, second;
    ASSERT_TRUE(numbersInMail(mailer.sent.back().text, first, second));
    // Held from here to the end, because a service thread may still be adding a line.
    std::lock_guard<std::mutex> lock(logMutex);
    EXPECT_EQ(log.find(first), std::string::npos);
    // The owner's name contains this word, so finding it would mean that part of the body was
    // logged.
    EXPECT_EQ(log.find("script"), std::string::npos);
    EXPECT_NE(
        log.find(" 127.0.0.1 POST /cgi-bin/submitid.cgi ADD " + signatureIdOfKey(key(0)) + " 200 "),
        std::string::npos)
        << log;
}

// Follows one entry through pending, confirmed and revoked, and asks for it at each stage as a
// lookup client would.
TEST_F(HttpServiceTest, LookupsShowConfirmedAndRevokedEntriesOnly) {
    start();
    const std::string id = signatureIdOfKey(key(0));
    ASSERT_EQ(post(addForm(key(0))), 200);
    auto pending = get("/id/" + id);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->status, 404) << "pending entries are not shown";
    ASSERT_EQ(post(confirmForm(key(0))), 200);

    auto json = get("/id/" + id);
    ASSERT_TRUE(json);
    ASSERT_EQ(json->status, 200);
    auto j = nlohmann::json::parse(json->body);
    EXPECT_EQ(j["id"], id);
    EXPECT_EQ(j["state"], "confirmed");
    // In JSON the name comes back exactly as entered; only the HTML page turns the brackets into
    // entities.
    EXPECT_EQ(j["name"], "Ann <script>alert(1)</script> Ærø");
    EXPECT_EQ(j["valid_from"], key(0).validFrom);
    EXPECT_EQ(j["valid_to"], key(0).validTo);
    // The field is present from the start and null until the entry is revoked.
    EXPECT_TRUE(j["revoked_at"].is_null());
    for (const char* field : {"address", "web", "signed_files"}) EXPECT_TRUE(j[field].is_string());

    // The same path gives a page instead of JSON when the client accepts HTML.
    auto html = get("/id/" + id, "text/html,application/xhtml+xml");
    ASSERT_TRUE(html);
    EXPECT_EQ(html->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(html->body.find("<script>"), std::string::npos);
    EXPECT_NE(html->body.find("&lt;script&gt;alert(1)&lt;/script&gt; Ærø"), std::string::npos);

    SubmissionParts r;
    r.action = IdAction::Revoke;
    r.fields = sampleFields();
    r.date = kNow + 2;
    ASSERT_EQ(post(formBody(key(0), r)), 200);
    j = nlohmann::json::parse(get("/id/" + id)->body);
    EXPECT_EQ(j["state"], "revoked");
    // The directory's clock, kNow + 5, and not the kNow + 2 signed into the request.
    EXPECT_EQ(j["revoked_at"], kNow + 5);
    EXPECT_NE(get("/id/" + id, "text/html")->body.find("REVOKED"), std::string::npos);
    auto revoked = get("/revoked");
    // With one revoked ID this single line is the whole body.
    EXPECT_EQ(revoked->body, id + " " + std::to_string(kNow + 5) + "\n");

    EXPECT_EQ(get("/id/" + signatureIdOfKey(key(1)))->status, 404);
    EXPECT_EQ(get("/id/" + signatureIdOfKey(key(1)), "text/html")->status, 404);
    EXPECT_EQ(get("/healthz")->status, 200);
    store->down = true;
    EXPECT_EQ(get("/healthz")->status, 503);
    // An outage must answer 503 and not 404, or a client would take a revoked ID for an unknown
    // one.
    EXPECT_EQ(get("/id/" + id)->status, 503);
}

// The signed text of a list and its 32 signature words.
bool splitSignedList(const std::string& list, std::string& signedText, uint32_t words[32]) {
    // The marker line belongs to the signed text, so it is cut off with the text and not with the
    // words.
    const std::string marker = "\r\n-----Signed Above-----\r\n";
    size_t at = list.find(marker);
    if (at == std::string::npos) return false;
    signedText = list.substr(0, at + marker.size());
    std::istringstream in(list.substr(at + marker.size()));
    // Fewer than 32 words is a failure; anything after them is ignored. A word that does not start
    // as a hexadecimal number makes stoul throw, which fails the test.
    for (int i = 0; i < 32; ++i) {
        std::string word;
        if (!(in >> word)) return false;
        words[i] = static_cast<uint32_t>(std::stoul(word, nullptr, 16));
    }
    return true;
}

// Reads the list as a client holding only the notary's public values would: split it, verify the
// words, then show that a changed text or another key no longer verifies.
TEST_F(HttpServiceTest, TheRevocationListVerifiesWithTheNotaryKeyOnly) {
    const SignatureKey& notary = testcerts::testKey(5);
    RevocationList list(notary, kDefaultNotaryName);
    start(ServiceLimits(), &list);
    ASSERT_EQ(post(addForm(key(0))), 200);
    ASSERT_EQ(post(confirmForm(key(0))), 200);
    SubmissionParts r;
    r.action = IdAction::Revoke;
    r.fields = sampleFields();
    r.date = kNow + 2;
    ASSERT_EQ(post(formBody(key(0), r)), 200);
    auto reply = get("/revoked.txt");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200);
    const std::string text = reply->body;
    EXPECT_NE(
        text.find("\r\n" + signatureIdOfKey(key(0)) + " " + std::to_string(kNow + 5) + "\r\n"),
        std::string::npos)
        << text;
    std::string signedText;
    uint32_t words[32];
    ASSERT_TRUE(splitSignedList(text, signedText, words)) << text;
    const int32_t validity[2] = {notary.validFrom, notary.validTo};
    uint32_t a = 0, b = 0;
    // A result of 0 means verified and a negative one refused. The call also reports two values
    // signed with the text, the list's time in a and its number of IDs in b.
    EXPECT_EQ(verifyText(notary.modulus, validity, words, signedText.c_str(), a, b, kNow), 0);
    EXPECT_EQ(b, 1u) << "one revoked ID";
    // The list is stamped from the real clock, unlike the entries in it, so a minute's difference
    // is allowed.
    EXPECT_NEAR(static_cast<double>(a), static_cast<double>(time(nullptr)), 60);
    // One change at the very start, one at a time in the text, and one four characters before the
    // marker, which is 26 characters long. Together they show that the signature covers the text
    // from end to end.
    for (size_t at : {size_t{0}, signedText.find(" 17"), signedText.size() - 30}) {
        std::string changed = signedText;
        // Swapping to 2 when a 1 is already there makes sure that the text really changes.
        changed[at] = changed[at] == '1' ? '2' : '1';
        EXPECT_LT(verifyText(notary.modulus, validity, words, changed.c_str(), a, b, kNow), 0)
            << "changed at " << at;
    }
    const SignatureKey& other = testcerts::testKey(6);
    const int32_t otherValidity[2] = {other.validFrom, other.validTo};
    EXPECT_LT(verifyText(other.modulus, otherValidity, words, signedText.c_str(), a, b, kNow), 0);
    // Byte for byte the same, so the list is kept and not signed again with a newer time for each
    // request.
    EXPECT_EQ(get("/revoked.txt")->body, text) << "the same list until an ID is revoked";
}

TEST_F(HttpServiceTest, TheIssuedCertificateIsServedAsIssued) {
    const SignatureKey& notary = testcerts::testKey(5);
    // The notary key turns issuing on; the revocation list stays off.
    start(ServiceLimits(), nullptr, &notary);
    const std::string id = signatureIdOfKey(key(0));
    ASSERT_EQ(post(addForm(key(0))), 200);
    EXPECT_EQ(get("/certificates/" + id + ".cer")->status, 404) << "nothing before CONFIRM";
    ASSERT_EQ(post(confirmForm(key(0))), 200);
    Entry e;
    ASSERT_EQ(store->find(id, e), StoreStatus::Ok);
    ASSERT_FALSE(e.certificate.empty());
    auto reply = get("/certificates/" + id + ".cer");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200);
    // The served bytes must be the stored ones, since a change in as little as a line end could
    // spoil the signature.
    EXPECT_EQ(reply->body, e.certificate);
    NotaryCertificate c;
    EXPECT_EQ(parseCertificate(reply->body, c, kNow + 5), kCertificateValid);
    EXPECT_EQ(c.keyId, id);
    EXPECT_EQ(get("/certificates/" + signatureIdOfKey(key(1)) + ".cer")->status, 404);
    // The path needs its .cer ending even for an ID that has a certificate.
    EXPECT_EQ(get("/certificates/" + id)->status, 404);
    store->down = true;
    EXPECT_EQ(get("/certificates/" + id + ".cer")->status, 503);
}

TEST_F(HttpServiceTest, StoppingFinishesTheRequestInFlight) {
    start();
    const std::string body = addForm(key(0));
    const std::string request =
        "POST /cgi-bin/submitid.cgi HTTP/1.0\r\nContent-length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    int fd = connectTo(port);
    ASSERT_GE(fd, 0);
    const size_t half = request.size() / 2;
    ASSERT_EQ(send(fd, request.data(), half, MSG_NOSIGNAL), static_cast<ssize_t>(half));
    // Gives the service time to read the first half, so that the request counts as begun when stop
    // is called.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // stop gets a thread of its own because it may wait for the request in flight, and that
    // request can finish only when this thread sends the rest.
    std::thread stopping([this] { service->stop(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const size_t rest = request.size() - half;
    ASSERT_EQ(send(fd, request.data() + half, rest, MSG_NOSIGNAL), static_cast<ssize_t>(rest));
    std::string reply;
    char buffer[4096];
    // Reads until the service closes the connection, which is how an HTTP/1.0 reply ends.
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, n);
    close(fd);
    stopping.join();
    // Joined here to show that run has returned; TearDown then finds nothing left to join.
    runner.join();
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 ", 0), 0u) << reply;
    EXPECT_EQ(mailer.sent.size(), 1u);
    EXPECT_LT(connectTo(port), 0) << "no new connections once stopped";
}

// One reply from a raw connection: its head and body, read up to the declared length.
std::string readReply(int fd) {
    std::string reply;
    char buffer[4096];
    while (true) {
        size_t head = reply.find("\r\n\r\n");
        if (head != std::string::npos) {
            size_t at = reply.find("Content-Length: ");
            // 16 is the length of "Content-Length: ", and stoul stops at the CR after the digits.
            // Without the header the reply is taken to end with its head. A connection that closes
            // early returns whatever has arrived.
            size_t length = at == std::string::npos ? 0 : std::stoul(reply.substr(at + 16));
            if (reply.size() >= head + 4 + length) return reply;
        }
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return reply;
        reply.append(buffer, static_cast<size_t>(n));
    }
}

bool closedByServer(int fd) {
    char c;
    // Waits for the close. A result of 0 is an orderly end; a stray byte or a reset connection
    // counts as not closed.
    return recv(fd, &c, 1, 0) == 0;
}

TEST_F(HttpServiceTest, LookupClientsKeepTheirConnectionWithinBounds) {
    ServiceLimits limits;
    limits.threads = 4;
    // The first lookup and the two sent together use up this number, so the third reply has to
    // announce the close.
    limits.keepAliveRequests = 3;
    limits.keepAliveSeconds = 30;
    limits.requestsPerMinute = 0;
    start(limits);
    const std::string lookup = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
    // An HTTP/1.1 client sends its lookups one after another on one connection, two of them in
    // one write, until the last one the server allows says it closes.
    {
        int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        ASSERT_GT(send(fd, lookup.data(), lookup.size(), MSG_NOSIGNAL), 0);
        std::string reply = readReply(fd);
        EXPECT_EQ(reply.rfind("HTTP/1.1 200 ", 0), 0u) << reply;
        EXPECT_EQ(reply.find("Connection: close"), std::string::npos) << reply;
        // Both requests arrive before the first is answered, so the service must keep what it read
        // past the end of one request for the next.
        const std::string two = lookup + lookup;
        ASSERT_GT(send(fd, two.data(), two.size(), MSG_NOSIGNAL), 0);
        reply = readReply(fd);
        EXPECT_EQ(reply.find("Connection: close"), std::string::npos) << reply;
        reply = readReply(fd);
        EXPECT_EQ(reply.rfind("HTTP/1.1 200 ", 0), 0u) << reply;
        EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
        EXPECT_TRUE(closedByServer(fd));
        close(fd);
    }
    // The signer's HTTP/1.0 request asks to keep the connection too; its reply ends with the
    // close it reads to, as does every form post and every request asking to close.
    for (const std::string& request :
         {std::string("GET /healthz HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n"),
          std::string("GET /healthz HTTP/1.1\r\nConnection: close\r\n\r\n"),
          std::string("POST /cgi-bin/submitid.cgi HTTP/1.1\r\nContent-Length: 8\r\n\r\n"
                      "Action=0")}) {
        int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        ASSERT_GT(send(fd, request.data(), request.size(), MSG_NOSIGNAL), 0);
        std::string reply = readReply(fd);
        EXPECT_NE(reply.find("Connection: close"), std::string::npos) << request << reply;
        EXPECT_TRUE(closedByServer(fd)) << request;
        close(fd);
    }
    // Kept connections left idle on every thread give way to a client waiting for one, long
    // before their keep-alive time is over.
    std::vector<int> kept;
    // One kept connection for each of the four threads, so without giving way no thread would be
    // free for the post.
    for (size_t i = 0; i < limits.threads; ++i) {
        int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        ASSERT_GT(send(fd, lookup.data(), lookup.size(), MSG_NOSIGNAL), 0);
        EXPECT_EQ(readReply(fd).rfind("HTTP/1.1 200 ", 0), 0u);
        kept.push_back(fd);
    }
    const auto began = Clock::now();
    EXPECT_EQ(post(addForm(key(0))), 200);
    // Five seconds is far below the 30 of keep-alive, so waiting for the kept connections to run
    // out would fail.
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(5));
    for (int fd : kept) close(fd);
}

TEST_F(HttpServiceTest, HostileClientsHoldNoThread) {
    ServiceLimits limits;
    limits.threads = 8;
    limits.maxConnections = 40;
    // Two different bounds: a whole request may take 2 seconds, and a silence within it 1 second.
    // The cases below reach them separately.
    limits.requestSeconds = 2;
    limits.idleSeconds = 1;
    limits.requestsPerMinute = 0;
    start(limits);

    // A 10 MB body is refused from its declared length and the reply still reaches the client.
    {
        httplib::Client client("127.0.0.1", port);
        auto big = client.Post(kSubmitPath, std::string(10 * 1024 * 1024, 'A'),
                               "application/x-www-form-urlencoded");
        // A client cut off in the middle of sending would have no result at all, so the service
        // has to let the reply through before it closes.
        ASSERT_TRUE(big);
        EXPECT_EQ(big->status, 413);
    }
    // A client sending a byte every half second is cut off at the request deadline.
    {
        int fd = connectTo(port);
        const std::string head =
            "POST /cgi-bin/submitid.cgi HTTP/1.0\r\nContent-length: 100\r\n\r\n";
        auto began = Clock::now();
        // Half a second between bytes stays under the idle limit, so only the deadline for the
        // whole request can end this. The 60 bytes would otherwise take 30 seconds.
        for (char c : head) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
            // would end the whole test program.
            if (send(fd, &c, 1, MSG_NOSIGNAL) != 1) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            char reply[256];
            // With MSG_DONTWAIT, -1 only means that nothing has come yet. 0 means that the service
            // has closed the connection.
            if (recv(fd, reply, sizeof reply, MSG_DONTWAIT) == 0) break;
        }
        EXPECT_LT(Clock::now() - began, std::chrono::seconds(4)) << "the slow client was held";
        close(fd);
    }
    // Hundreds of idle connections: those beyond the limit are told 503 at once, the others time
    // out, and a real client gets in soon after.
    std::vector<int> idle;
    // 300 against a limit of 40. They stay open on this side until the end, so room can come only
    // from the service dropping them.
    for (int i = 0; i < 300; ++i) {
        int fd = connectTo(port);
        if (fd >= 0) idle.push_back(fd);
    }
    std::string body;
    auto began = Clock::now();
    int status = 0;
    while (Clock::now() - began < std::chrono::seconds(20)) {
        status = post(addForm(key(0)), &body);
        if (status == 200) break;
        // Until there is room, the one answer allowed is 503; a lost connection or another status
        // fails the test.
        EXPECT_EQ(status, 503) << body;
    }
    EXPECT_EQ(status, 200);
    for (int fd : idle) close(fd);
}

}  // namespace
