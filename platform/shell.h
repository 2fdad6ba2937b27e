// What the installer asks of the shell: shortcuts (shell links), starting a program without
// waiting, and the user's shell folders.
#pragma once

#include <optional>
#include <string>

namespace platform {

struct ShellLink {
    std::string target;
    std::string arguments;
    std::string description;
};

// Saves a shortcut to link.target under linkPath (at most 260 characters). True only when the link
// file was saved. On Windows this is the shell's link object; elsewhere a small text file that
// readShellLink reads back.
bool createShellLink(const ShellLink& link, const std::string& linkPath);
// Reads a shortcut saved by createShellLink (or by the shell) back.
bool readShellLink(const std::string& linkPath, ShellLink& link);

// Starts the program file at normal priority, without waiting for it, with the command line given
// (its first word names the program, blanks separate, double quotes group). The program is named
// by its full path so that no folder searched for a bare name can put another program in its
// place. True when it started.
bool startProgram(const std::string& program, const std::string& commandLine);

// A folder of the user's shell ("Desktop", "Start Menu", "Programs"), as the value of that name
// under the current user's explorer\Shell Folders key gives it: a text of at most 261 bytes, used
// unexpanded. Nothing when the key or the value is missing or of another type.
std::optional<std::string> shellFolder(const std::string& name);

}  // namespace platform
