// The signing window's buttons Make Signed Self-Extractor and Make Signed Self-Installer: choose
// a ZIP archive and an output name, ask for the options, put stub, options and archive together
// in the work folder, sign the result in the executable mode and copy it to the chosen name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "signer/signing_window.h"
#include "ui/ui.h"

// What the view lends the operations: the progress bar it puts into the status line while the
// trailer is written (may be null) and the clock (empty: the system's).
struct PackagingHooks {
    ui::Progress* progressBar = nullptr;
    std::function<void(bool shown)> showProgressBar;
    std::function<int64_t()> now;
};

void MakeSelfExtractor(SigningWindow& window, const PackagingHooks& hooks = {});
void MakeSelfInstaller(SigningWindow& window, const PackagingHooks& hooks = {});

// The work file for a ZIP: its name without the last "." and what follows, plus ".exe".
std::string selfExtractorWorkName(const std::string& zipPath);

// Appends text to the window's log as the archive operations do: line ends made CR LF, the
// status line set to the text, the log kept within 32,000 characters by dropping its oldest lines.
void logPackagingMessage(SigningWindow& window, const std::string& text);
