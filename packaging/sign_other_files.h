// The signing window's Sign Other Files command: a signed copy of any file the user picks, in
// binary or text mode, with the input's times and attributes.
#pragma once

#include <string>

struct PackagingContext;

// The help topic of the save dialog's Help button.
inline constexpr int kHelpSignedFileSave = 131221;

// Runs the whole command on the window thread; its results are in the window's status line, log
// and serial-number field.
void signOtherFiles(const PackagingContext& window);

// The extension of a path's file name without its dot ("" when it has none).
std::string extensionOf(const std::string& path);
