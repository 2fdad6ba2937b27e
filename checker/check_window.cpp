/*
 * Runs the verifier window's logic without touching any window system: user actions come in as
 * calls, and each change goes out through the changed callback. A check begins in startCheck and
 * ends in notice, when the worker's Finished arrives and the report becomes verdict, result line
 * and details. The flag finished_ marks the time between the two. A file chosen meanwhile waits in
 * pendingPath_ until the cancelled check has ended, because FileCheck runs one worker at a time.
 */
#include "checker/check_window.h"

#include <utility>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "signer/help_topics.h"

namespace {

std::string nameOf(const std::string& path) {
    const size_t cut = path.find_last_of(std::string("/") + platform::pathSeparator());
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

CheckWindow::CheckWindow(ui::Ui& ui, CheckerSettings settings, TrustedNotaries trusted)
    : ui_(ui), settings_(std::move(settings)), trusted_(std::move(trusted)) {
    clock = [] { return platform::nowSeconds(); };
}

// The ID sent to the directory comes from the report, so a file whose trailer was not read has
// nothing to look up.
bool CheckWindow::lookUpAvailable() const {
    return hasResult && checked.report.trailerRead && !settings_.idLookupUrl.empty();
}

void CheckWindow::open(const std::string& file) {
    trustedLine = "Trusted notaries: " + trusted_.source;
    if (!trusted_.problem.empty()) trustedLine += " (not used: " + trusted_.problem + ")";
    resultLine = kWelcomeLine;
    show();
    if (!file.empty()) startCheck(file);
}

void CheckWindow::openAnotherPressed() {
    ui::FileDialogRequest request;
    request.title = kOpenTitle;
    request.filters = {{"All Files (*.*)", "*.*"}};
    request.helpTopic = kHelpVerifier;
    if (hasResult) {
        // The length of the folder part with its separator: "/tmp/a.txt" has 10 characters and its
        // name 5, so the dialog starts in "/tmp/".
        const size_t cut = checked.path.size() - nameOf(checked.path).size();
        request.initialFolder = checked.path.substr(0, cut);
    }
    ui::FileDialogResult result;
    if (!ui_.chooseOpenFile(request, result) || result.paths.empty()) return;
    startCheck(result.paths.front());
}

void CheckWindow::filesDropped(const std::vector<std::string>& paths) {
    if (!paths.empty()) startCheck(paths.front());
}

void CheckWindow::startCheck(const std::string& path) {
    // A new file while one is still read: the old check stops, and the new one follows it.
    if (checking()) {
        // Only one path waits, so a later choice replaces an earlier one. The Finished notice of
        // the cancelled check starts it.
        pendingPath_ = path;
        check_.cancel();
        return;
    }
    checked = CheckedFile();
    checked.path = path;
    uint64_t size = 0;
    if (platform::getFileSize(path, size)) checked.size = static_cast<int64_t>(size);
    fileName = nameOf(path);
    hasResult = false;
    details.clear();
    resultLine = "Checking " + fileName + " ...";
    progressPermille = 0;
    progressLine = "Reading the file: 0%";
    // Cleared before the worker exists, since notice drops whatever arrives while it is set.
    finished_ = false;
    if (!check_.start(path, clock(), postNotice)) {
        finished_ = true;
        resultLine = verdictText(Verdict::ReadError).line;
        progressLine.clear();
        ui_.showMessage(
            ui::message("The check of " + path + " cannot be started.", kTitle, ui::Icon::Error));
    }
    show();
}

void CheckWindow::notice(CheckNotice n, int value) {
    if (finished_) return;
    if (n == CheckNotice::Progress) {
        progressPermille = value;
        progressLine = "Reading the file: " + std::to_string(value / 10) + "%";
        show();
        return;
    }
    checked.cancelled = check_.cancelled();
    // Joins the worker, so running() is false afterwards and startCheck can start another. The
    // cancelled flag was copied first because the next start clears it.
    checked.report = check_.finish();
    finished_ = true;
    checked.verdict = checkVerdict(checked.report, trusted_);
    hasResult = true;
    resultLine = resultLineOf(checked);
    details = checkDetails(checked, trusted_);
    progressLine.clear();
    progressPermille = 0;
    if (!pendingPath_.empty()) {
        std::string next = std::move(pendingPath_);
        // A moved-from string has no promised content, and a path left here would be checked again
        // after the next Finished.
        pendingPath_.clear();
        startCheck(next);
        return;
    }
    show();
}

void CheckWindow::copyDetailsPressed() {
    if (!hasResult) return;
    if (!ui_.copyToClipboard(details)) {
        ui_.showMessage(
            ui::message("The details cannot be put on the clipboard.", kTitle, ui::Icon::Error));
    }
}

void CheckWindow::lookUpPressed() {
    if (!lookUpAvailable()) return;
    const std::string address = idLookupAddress(settings_.idLookupUrl, checked.report.signatureId);
    if (!ui_.openInBrowser(address)) {
        ui_.showMessage(ui::message("No browser could be started to open " + address + ".", kTitle,
                                    ui::Icon::Error));
    }
}

void CheckWindow::helpPressed() { ui_.showHelp(kHelpVerifier); }

void CheckWindow::cancelPressed() {
    if (!checking()) return;
    // Without this, the Finished notice of the cancelled check would start the waiting file.
    pendingPath_.clear();
    check_.cancel();
}

void CheckWindow::closePressed() {
    pendingPath_.clear();
    check_.cancel();
    if (closeWindow) closeWindow();
}
