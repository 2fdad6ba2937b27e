// Whether the archive of a self-installer holds the setup program the installer is told to run
// once it has unpacked it: without it the recipient only learns that the setup cannot start.
#pragma once

#include <string>

enum class SetupProgramCheck {
    Held,     // a member of that name is in the archive
    Missing,  // the archive's directory was read and holds no such member
    Unknown,  // an absolute path (run from outside the archive) or an unreadable archive
};

// program is relative to the folder the archive is unpacked into; names compare without regard
// to case or to the kind of slash, as Windows finds files.
SetupProgramCheck checkSetupProgram(const std::string& zipPath, const std::string& program);
