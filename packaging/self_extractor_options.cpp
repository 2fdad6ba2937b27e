/*
 * Holds the rules behind the two options dialogs: the setters keep dependent choices consistent,
 * and flags() and texts() turn the result into what is stored with the stub. accept() has to run
 * before those two, because it trims the fields they read.
 */
#include "packaging/self_extractor_options.h"

std::string trimBlanks(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void SelfExtractorOptions::setStartProgram(bool on) {
    startProgram = on;
    if (!on) program.clear();
}

void SelfExtractorOptions::accept() {
    folder = trimBlanks(folder);
    program = trimBlanks(program);
}

uint8_t SelfExtractorOptions::flags() const {
    return static_cast<uint8_t>((overwrite ? kOverwriteFlag : 0) |
                                (startProgram ? kStartProgramFlag : 0));
}

std::array<std::string, SelfExtractorOptions::kTextCount> SelfExtractorOptions::texts(
    const std::string& signatureId, const std::string& signerName) const {
    // The program is stored only when startProgram is on, in step with the flag.
    return {folder, startProgram ? program : std::string(), welcome, signatureId, signerName};
}

void SelfInstallerOptions::setDeleteFiles(bool on) {
    deleteFiles = waitForSetup = waitForProgram = on;
    waitProgram = on ? kInitialWaitProgram : "";
}

void SelfInstallerOptions::setWaitForSetup(bool on) {
    if (!deleteFiles) return;
    waitForSetup = on;
    // While files are to be deleted, at least one wait stays on: switching off the last one
    // switches on the other.
    if (!on && !waitForProgram) waitForProgram = true;
}

void SelfInstallerOptions::setWaitForProgram(bool on) {
    if (!deleteFiles) return;
    waitForProgram = on;
    if (!on) waitForSetup = true;
}

void SelfInstallerOptions::accept() {
    setupProgram = trimBlanks(setupProgram);
    waitProgram = trimBlanks(waitProgram);
}

uint8_t SelfInstallerOptions::flags() const {
    // The wait flag also needs a program name, so a blank waitProgram leaves it out even with
    // waitForProgram on.
    return static_cast<uint8_t>(kAlwaysFlag | (setupProgram.empty() ? 0 : kSetupFlag) |
                                (waitForProgram && !waitProgram.empty() ? kWaitForProgramFlag : 0) |
                                (deleteFiles ? kDeleteFlag : 0));
}

std::array<std::string, SelfInstallerOptions::kTextCount> SelfInstallerOptions::texts(
    const std::string& signatureId, const std::string& signerName) const {
    // The first five texts have the same positions as the extractor's; waitProgram is added as a
    // sixth.
    return {kStoredFolder, setupProgram, titleText, signatureId, signerName, waitProgram};
}
