/*
 * Drives the scripted server over its control port and builds the scripts it plays. The free
 * functions write single steps as JSON objects, script joins them into an array, and queue sends
 * that as a command. connect must come first, since it reads the ports from the environment; after
 * that each command opens its own connection, sends one line and reads the answer until the server
 * closes.
 */
#include "tests/web/script_server_client.h"

#include <cstdio>
#include <cstdlib>

#include "platform/socket.h"

namespace scripted {

namespace {

// Applies to each single send or receive, not to a whole command.
constexpr unsigned kControlTimeoutMs = 20000;

// The bytes as a JSON string whose code points are the byte values.
std::string jsonText(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // Six characters and the closing zero need 7 bytes.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", c);
            out += escape;
        }
    }
    return out + "\"";
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string send(const std::string& bytes, int times) {
    return "{\"send\": " + jsonText(bytes) + ", \"times\": " + std::to_string(times) + "}";
}

std::string pause(int milliseconds) { return "{\"pause\": " + std::to_string(milliseconds) + "}"; }

std::string hold(int milliseconds) { return "{\"hold\": " + std::to_string(milliseconds) + "}"; }

std::string script(std::initializer_list<std::string> steps) {
    std::string out = "[";
    for (const std::string& step : steps) {
        // A length above 1 means that a step already follows the bracket, so the first step gets
        // no comma.
        if (out.size() > 1) out += ", ";
        out += step;
    }
    return out + "]";
}

// Opens no connection yet; it succeeds when the variable holds three numbers, in the order HTTP,
// control, closed.
bool ScriptServer::connect() {
    platform::startSockets();
    const char* ports = std::getenv("QVN_TEST_SERVER");
    unsigned http = 0, control = 0, closed = 0;
    if (!ports || std::sscanf(ports, "%u %u %u", &http, &control, &closed) != 3) return false;
    httpPort_ = static_cast<uint16_t>(http);
    controlPort_ = static_cast<uint16_t>(control);
    closedPort_ = static_cast<uint16_t>(closed);
    return true;
}

std::string ScriptServer::command(const std::string& line) {
    platform::StreamSocket s;
    if (!s.create() || !s.connect("127.0.0.1", controlPort_)) return "";
    const std::string text = line + "\n";
    // One send may take only part of the text, so the loop goes on from the first unsent byte.
    for (size_t sent = 0; sent < text.size();) {
        int n = s.send(text.data() + sent, text.size() - sent, kControlTimeoutMs);
        if (n <= 0) return "";
        sent += static_cast<size_t>(n);
    }
    std::string answer;
    char buffer[4096];
    // The end of the answer is the server's close. A timeout or an error ends the loop too, and
    // what had arrived until then is returned.
    for (;;) {
        int n = s.receive(buffer, sizeof buffer, kControlTimeoutMs);
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
    return answer;
}

bool ScriptServer::queue(const std::string& steps) { return command("SCRIPT " + steps) == "OK"; }

std::string ScriptServer::lastRequest() {
    std::string hex = command("LAST");
    std::string bytes;
    if (hex == "NONE") return bytes;
    // Two lower-case hex digits make one byte, so "4142" gives "AB". This keeps zero bytes and
    // line breaks of the request intact on the line-based control connection.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(hexDigit(hex[i]) * 16 + hexDigit(hex[i + 1]));
    }
    return bytes;
}

// A failed command gives "", which atoi turns into 0.
int ScriptServer::connectionCount() { return std::atoi(command("COUNT").c_str()); }

}  // namespace scripted
