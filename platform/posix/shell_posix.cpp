// Native builds keep a shortcut as a small text file of "Key=value" lines, and start programs
// without a shell, so a path in the command line is never read as shell syntax.
#include "platform/shell.h"

#include <spawn.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "platform/settings.h"

extern char** environ;

namespace platform {

namespace {

// Splits a command line as Windows programs do for the simple cases: blanks separate, double
// quotes group and are removed.
std::vector<std::string> splitCommandLine(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

}  // namespace

bool createShellLink(const ShellLink& link, const std::string& linkPath) {
    if (linkPath.size() > 260) return false;
    std::ofstream out(linkPath, std::ios::binary | std::ios::trunc);
    out << "Target=" << link.target << "\nArguments=" << link.arguments
        << "\nDescription=" << link.description << "\n";
    out.close();
    return !out.fail();
}

bool readShellLink(const std::string& linkPath, ShellLink& link) {
    std::ifstream in(linkPath, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        auto take = [&](const char* key, std::string& value) {
            std::string prefix = std::string(key) + "=";
            if (line.rfind(prefix, 0) == 0) value = line.substr(prefix.size());
        };
        take("Target", link.target);
        take("Arguments", link.arguments);
        take("Description", link.description);
    }
    return true;
}

bool startProgram(const std::string& program, const std::string& commandLine) {
    std::vector<std::string> words = splitCommandLine(commandLine);
    if (words.empty() || program.empty()) return false;
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

std::optional<std::string> shellFolder(const std::string& name) {
    SettingsKey key =
        SettingsKey::open(RootKey::CurrentUser,
                          "Software\\microsoft\\Windows\\CurrentVersion\\explorer\\Shell Folders");
    std::string value;
    if (!key.isOpen() || !key.readText(name, value, 261)) return std::nullopt;
    return value;
}

}  // namespace platform
