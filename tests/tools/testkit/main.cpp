/*
 * Turns a command line into one call of a registered subcommand, and supplies the argument parsing
 * those subcommands share. The TESTKIT_COMMAND lines fill the table in commands() during static
 * initialisation, before main searches it for argv[1]. The words after the command's name become
 * an Args, and the command's return value becomes the exit code. Usage errors, whether found in
 * main or reported through fail, exit with code 2.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/tools/testkit/testkit.h"

namespace testkit {

namespace {
// A local static is built on first use, so registrations from other files find a constructed
// vector in whatever order their initialisers run.
std::vector<Command>& commands() {
    static std::vector<Command> all;
    return all;
}
}  // namespace

// The result exists so that TESTKIT_COMMAND can initialise a static variable with the call.
bool registerCommand(const Command& command) {
    commands().push_back(command);
    return true;
}

void fail(const std::string& message) {
    std::fprintf(stderr, "testkit: %s\n", message.c_str());
    std::exit(2);
}

Args::Args(int argc, char** argv, int first) {
    for (int i = first; i < argc; ++i) {
        std::string a = argv[i];
        // A bare "--" is too short for an option and counts as a positional word.
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            std::string name = a.substr(2);
            // The next word becomes the value unless it starts with "--". So "--number -5" works,
            // but a flag placed before a positional word takes that word as its value.
            bool takesValue = i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0;
            options_[name] = takesValue ? argv[++i] : "";
        } else {
            positional_.push_back(a);
        }
    }
}

std::string Args::get(const std::string& name) const {
    auto it = options_.find(name);
    if (it == options_.end()) fail("missing option --" + name);
    return it->second;
}

std::string Args::get(const std::string& name, const std::string& fallback) const {
    auto it = options_.find(name);
    return it == options_.end() ? fallback : it->second;
}

int64_t Args::getNumber(const std::string& name) const {
    std::string text = get(name);
    char* end = nullptr;
    // Base 0 reads "0x10" as 16 and "010" as 8.
    long long v = std::strtoll(text.c_str(), &end, 0);
    // The check of *end refuses "12x". Empty text needs its own check, because there end already
    // points at the terminator.
    if (text.empty() || *end != '\0') fail("--" + name + " needs a number, not \"" + text + "\"");
    return v;
}

int64_t Args::getNumber(const std::string& name, int64_t fallback) const {
    return has(name) ? getNumber(name) : fallback;
}

std::string Args::at(size_t n, const char* what) const {
    if (n >= positional_.size()) fail(std::string("missing ") + what);
    return positional_[n];
}

bool parseHex(const std::string& text, std::vector<uint8_t>& bytes) {
    if (text.size() % 2 != 0) return false;
    // Odd length returns before this and leaves bytes as they were; a bad digit leaves the bytes
    // decoded so far.
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

}  // namespace testkit

namespace {

void printHelp() {
    // Sorts a copy, because registration order across files is not fixed.
    std::vector<testkit::Command> all = testkit::commands();
    std::sort(all.begin(), all.end(), [](const testkit::Command& a, const testkit::Command& b) {
        return std::strcmp(a.name, b.name) < 0;
    });
    std::printf("usage: testkit <command> [arguments]\n\ncommands:\n");
    for (const testkit::Command& c : all) std::printf("  %s\n", c.usage);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
        printHelp();
        // Help that was asked for is a success; a missing command is a usage error.
        return argc < 2 ? 2 : 0;
    }
    for (const testkit::Command& c : testkit::commands()) {
        if (std::strcmp(c.name, argv[1]) == 0) return c.run(testkit::Args(argc, argv, 2));
    }
    std::fprintf(stderr, "testkit: unknown command \"%s\"\n", argv[1]);
    printHelp();
    return 2;
}
