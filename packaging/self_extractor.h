// The signing window's buttons Make Signed Self-Extractor and Make Signed Self-Installer: choose
// a ZIP archive and an output name, ask for the options, put stub, options and archive together
// in the work folder, sign the result in the executable mode and copy it to the chosen name.
#pragma once

#include <string>

#include "packaging/packaging_context.h"

// Run on the window thread; the results are in the window's status line, log and serial number.
void MakeSelfExtractor(const PackagingContext& window);
void MakeSelfInstaller(const PackagingContext& window);

// The work file for a ZIP: its name without the last "." and what follows, plus ".exe".
std::string selfExtractorWorkName(const std::string& zipPath);

// Appends text to the window's log as the archive operations do: line ends made CR LF, the
// status line set to the text, the log kept within 32,000 characters by dropping its oldest lines.
void logPackagingMessage(const PackagingContext& window, const std::string& text);
