/*
 * Asks a directory over plain HTTP whether a signature ID is confirmed or revoked, and turns the
 * answer into a state, a line of text and, for a revocation, a change to the verify report.
 * lookupSignatureId carries out the network exchange and hands status and body to
 * readLookupAnswer, which judges them without any I/O. A failed exchange or unreadable answer
 * comes back as an Unreachable result whose detail says why. lookupText and applyLookup work from
 * that result alone.
 */
#include "verify/id_lookup.h"

#include "product_version.h"

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/time_text.h"
#include "platform/settings.h"
#include "platform/socket.h"
#include "verify/revocation_list.h"
#include "web/http_post.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sets only the detail, since a fresh LookupResult already has the state Unreachable and a
// revokedAt of -1.
LookupResult unreachable(std::string detail) {
    LookupResult r;
    r.detail = std::move(detail);
    return r;
}

// "host" or "host:port" of a URL.
bool hostAndPort(const std::string& text, std::string& host, uint16_t& port) {
    const size_t colon = text.rfind(':');
    host = text.substr(0, colon);
    port = 80;
    if (colon == std::string::npos) return !host.empty();
    const std::string digits = text.substr(colon + 1);
    // At most five digits keeps std::stoul in range: "99999" passes here and fails the 65535 check
    // below. A colon with nothing after it is refused, not read as port 80.
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long value = std::stoul(digits);
    if (value == 0 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return !host.empty();
}

}  // namespace

// An empty value counts as not set, in the environment and in the settings alike, and the search
// moves on to the next source.
std::string configuredLookupUrl() {
    if (const char* url = std::getenv(kLookupUrlEnvironment); url != nullptr && *url != '\0')
        return url;
    const platform::SettingsKey key = platform::SettingsKey::open(
        platform::RootKey::CurrentUser,
        "Software\\Brantoval\\QVN File Signer\\VANEMARK\\QVN File Signer");
    std::string url;
    if (key.isOpen() && key.readText("LookupUrl", url) && !url.empty()) return url;
    return kDefaultLookupUrl;
}

LookupResult readLookupAnswer(int status, const std::string& body, const std::string& id) {
    LookupResult r;
    // Decided before the body is parsed, so a 404 may carry a page that is not JSON.
    if (status == 404) {
        r.state = LookupState::Unknown;
        return r;
    }
    if (status != 200)
        return unreachable("the directory answered with status " + std::to_string(status));
    // The false turns exceptions off, so bad JSON comes back as a discarded value.
    const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object())
        return unreachable("the directory's answer is not a JSON object");
    // A field that is absent or not a string reads as "", which keeps get from throwing on a wrong
    // type.
    auto text = [&answer](const char* name) {
        const auto found = answer.find(name);
        return found != answer.end() && found->is_string() ? found->get<std::string>()
                                                           : std::string();
    };
    // An answer without an id is accepted, but one that is present must match; a number there
    // reads as "" and so differs from any real ID.
    if (answer.contains("id") && text("id") != id)
        return unreachable("the directory answered about another ID");
    r.stateText = text("state");
    r.name = text("name");
    if (r.stateText == "confirmed") {
        r.state = LookupState::Confirmed;
    } else if (r.stateText == "revoked") {
        r.state = LookupState::Revoked;
        const auto at = answer.find("revoked_at");
        if (at != answer.end() && at->is_number_integer()) r.revokedAt = at->get<int64_t>();
        // applyRevocation ignores negative times, so a revocation without a usable time would
        // change nothing in the report. It is returned as a failed lookup instead.
        if (r.revokedAt < 0) return unreachable("the directory names no revocation time");
    } else {
        // Any other state word lands here, as does an absent one; stateText keeps the word for
        // lookupText.
        r.state = LookupState::Pending;
    }
    return r;
}

LookupResult lookupSignatureId(const std::string& url, const std::string& id) {
    UrlParts parts;
    std::string host;
    uint16_t port = 80;
    if (!SplitUrl(url, parts) || parts.scheme != "http" || !hostAndPort(parts.host, host, port))
        return unreachable("the lookup URL is not an http:// URL: " + url);
    // One deadline covers connecting, sending and receiving. Every step gets only the time still
    // left, so a directory that answers in small pieces cannot stretch the total. The steady clock
    // keeps changes to the system time out of it.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kLookupTimeoutSeconds);
    auto remainingMs = [&deadline]() -> unsigned {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        return left.count() > 0 ? static_cast<unsigned>(left.count()) : 0;
    };
    platform::startSockets();
    platform::StreamSocket socket;
    if (!socket.create() || !socket.connect(host, port, remainingMs()))
        return unreachable("the directory at " + url + " cannot be reached within " +
                           std::to_string(kLookupTimeoutSeconds) + " seconds");
    // Trailing slashes go, so that a path of "/dir/" asks for "/dir/id/..." and not
    // "/dir//id/...".
    std::string path = parts.path;
    while (!path.empty() && path.back() == '/') path.pop_back();
    const std::string request =
        "GET " + path + "/id/" + id + " HTTP/1.0\r\nHost: " + parts.host +
        "\r\nAccept: application/json\r\nUser-Agent: vaneverify/" QVN_VERSION
        "\r\n"
        "Connection: close\r\n\r\n";
    // A send may take only part of the request; the loop goes on from where it stopped.
    for (size_t sent = 0; sent < request.size();) {
        const int n = socket.send(request.data() + sent, request.size() - sent, remainingMs());
        if (n <= 0) return unreachable("the request to the directory could not be sent");
        sent += static_cast<size_t>(n);
    }
    const std::string late = "the directory gave no complete answer within " +
                             std::to_string(kLookupTimeoutSeconds) + " seconds";
    std::string reply;
    char piece[4096];
    for (;;) {
        const unsigned wait = remainingMs();
        if (wait == 0) return unreachable(late);
        const int n = socket.receive(piece, sizeof piece, wait);
        if (n == platform::kReceiveTimedOut) return unreachable(late);
        if (n == platform::kReceiveFailed)
            return unreachable("the connection to the directory failed");
        // The request asks for Connection: close, so the directory closing its end marks the end
        // of the answer.
        if (n == platform::kReceiveClosed) break;
        reply.append(piece, static_cast<size_t>(n));
        // The extra 8192 bytes leave room for the header, whose length is not known yet; the body
        // alone is measured against the limit below.
        if (reply.size() > kLookupMaxAnswerBytes + 8192)
            return unreachable("the directory's answer is too large");
    }
    int64_t declared = -1, bodyReceived = -1;
    const int status = ParseReplyHeader(reply, declared, bodyReceived);
    if (status <= 0 || bodyReceived < 0) return unreachable("the directory's answer is not HTTP");
    // The body is the tail of the reply. The check above has ruled out a negative count, which the
    // cast would turn into a huge one.
    const std::string body = reply.substr(reply.size() - static_cast<size_t>(bodyReceived));
    if (body.size() > kLookupMaxAnswerBytes)
        return unreachable("the directory's answer is too large");
    return readLookupAnswer(status, body, id);
}

std::string lookupText(const LookupResult& r) {
    const std::string name = r.name.empty() ? std::string() : " (" + r.name + ")";
    switch (r.state) {
        case LookupState::Confirmed: return "confirmed" + name;
        case LookupState::Revoked:
            return "revoked on " + formatUtcTime(static_cast<int32_t>(r.revokedAt)) + name;
        case LookupState::Pending:
            return "listed, not confirmed" +
                   (r.stateText.empty() ? std::string() : " (state " + r.stateText + ")");
        case LookupState::Unknown: return "not known to the directory";
        case LookupState::Unreachable: return "not asked: " + r.detail;
    }
    return "";
}

// Only a revocation touches the report; with any other state it stays as the offline checks left
// it.
void applyLookup(VerifyReport& report, const LookupResult& result) {
    if (result.state == LookupState::Revoked)
        applyRevocation(report, result.revokedAt, "the directory");
}
