// testkit: a command-line helper for the tests and for checking the formats by hand.
// Each subcommand lives in a cmd_<name>.cpp of its own and registers itself with TESTKIT_COMMAND.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testkit {

// Command-line arguments: positional words and "--name value" options ("--flag" alone is "").
class Args {
  public:
    Args(int argc, char** argv, int first);
    const std::vector<std::string>& positional() const { return positional_; }
    bool has(const std::string& name) const { return options_.count(name) != 0; }
    // The option's value; reports and exits with code 2 when it is required and missing.
    std::string get(const std::string& name) const;
    std::string get(const std::string& name, const std::string& fallback) const;
    int64_t getNumber(const std::string& name) const;
    int64_t getNumber(const std::string& name, int64_t fallback) const;
    // The n-th positional argument; reports and exits with code 2 when it is missing.
    std::string at(size_t n, const char* what) const;

  private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> options_;
};

struct Command {
    const char* name;
    const char* usage;
    int (*run)(const Args& args);
};

bool registerCommand(const Command& command);

// Parses hexadecimal text into bytes; false on odd length or a non-hex digit.
bool parseHex(const std::string& text, std::vector<uint8_t>& bytes);

[[noreturn]] void fail(const std::string& message);

}  // namespace testkit

#define TESTKIT_CONCAT_INNER(a, b) a##b
#define TESTKIT_CONCAT(a, b) TESTKIT_CONCAT_INNER(a, b)
#define TESTKIT_COMMAND(name, usage, function)                       \
    static const bool TESTKIT_CONCAT(testkitRegistered_, __LINE__) = \
        ::testkit::registerCommand(::testkit::Command{name, usage, function})
