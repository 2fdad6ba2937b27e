// The test program's side of the scripted HTTP server (tests/servers/script_server.py), which the
// test run starts on loopback and names in QVN_TEST_SERVER.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace scripted {

// Steps of one connection's answer, as the server's control protocol writes them.
std::string send(const std::string& bytes, int times = 1);
std::string pause(int milliseconds);
std::string hold(int milliseconds);
std::string script(std::initializer_list<std::string> steps);

class ScriptServer {
  public:
    // False when the test run started no server.
    bool connect();
    uint16_t httpPort() const { return httpPort_; }
    // A port on which nothing listens.
    uint16_t closedPort() const { return closedPort_; }
    // Queues the answer of the next HTTP connection.
    bool queue(const std::string& steps);
    // The bytes of the last request received; "" when there was none.
    std::string lastRequest();
    int connectionCount();

  private:
    std::string command(const std::string& line);
    uint16_t httpPort_ = 0;
    uint16_t controlPort_ = 0;
    uint16_t closedPort_ = 0;
};

}  // namespace scripted
