#include "packaging/zip_archive.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <memory>
#include <vector>

#include "certs/signer_information.h"
#include "crypto/wipe.h"
#include "keystore/path_utils.h"
#include "keystore/time_text.h"
#include "packaging/file_list.h"
#include "packaging/self_extractor.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "signer/signing_window.h"
#include "trailer/trailer.h"

namespace {

using ui::Icon;

SigningWindow* logWindow = nullptr;
int addedFiles = 0;
const ZipLibrary* chosenLibrary = nullptr;

void show(SigningWindow& w) {
    if (w.changed) w.changed();
}

void warn(SigningWindow& w, const std::string& text, const std::string& title) {
    w.userInterface().showMessage(message(text, title, Icon::Warning));
}

void log(const std::string& text) {
    LogArchiveMessage(0, static_cast<int>(text.size()), text.c_str());
}

const ZipLibrary* library(SigningWindow& w, std::string& tried) {
    tried = folderOfPath(platform::programPath()) + kZipLibraryName;
    const ZipLibrary* lib = chosenLibrary ? chosenLibrary : zipLibrary(folderOfPath(tried));
    if (lib == nullptr || lib->DllZipUpFiles == nullptr || lib->setZIPabort == nullptr) {
        warn(w,
             "The ZIP library cannot be loaded:\n" + tried +
                 "\n\nZIP archives cannot be created until it is back beside the program.",
             "ZIP Library Missing");
        return nullptr;
    }
    return lib;
}

// Steps shared by both operations up to the split specifications and the library; false when
// the operation stops (the controls are enabled again).
bool takeFileList(SigningWindow& w, std::vector<std::string>& specs, const ZipLibrary*& lib) {
    w.enableSigningControls(false);
    int count = CountFileSpecs(w.filesText);
    if (count == 0) {
        warn(w, "No file to process. Please specify files to compress.", "No File to Process");
    } else if (count < 0) {
        warn(w, "Error in file names. Double quotes(\") not matched.", "Error in File Names");
    } else if (!SplitFileSpecs(w.filesText, count, specs)) {
        warn(w, "Out of Memory", "Out of Memory");
    } else {
        std::string tried;
        lib = library(w, tried);
        if (lib != nullptr) return true;
    }
    w.enableSigningControls(true);
    return false;
}

std::optional<std::string> chooseArchive(SigningWindow& w, const char* title,
                                         const std::string& initialFolder) {
    ui::FileDialogRequest request;
    request.title = title;
    request.filters = {{"ZIP Archives (*.zip)", "*.zip"}, {"All Files (*.*)", "*.*"}};
    request.defaultExtension = "zip";
    request.initialFolder = initialFolder;
    request.mustExist = true;  // the save dialog asks before replacing
    ui::FileDialogResult result;
    if (!w.userInterface().chooseSaveFile(request, result) || result.paths.empty()) {
        return std::nullopt;
    }
    return result.paths.front();
}

void startLog(SigningWindow& w) {
    platform::setCurrentDirectory(w.settings().DefZIPCurDir);
    w.messagesText = "Start compressing files..\r\n";
    show(w);
}

// Builds the archive at path with the library, as the record describes it; true unless aborted.
void buildArchive(SigningWindow& w, const ZipLibrary& lib, std::vector<std::string>& specs,
                  const std::string& path) {
    std::vector<char*> slots;
    for (std::string& s : specs) slots.push_back(s.data());
    slots.resize(std::max<size_t>(slots.size() + 1, 3), nullptr);
    std::string zcl = platform::makeTempFile(w.settings().workFolder, "zcl");
    FILE* stream = zcl.empty() ? nullptr : std::fopen(zcl.c_str(), "w");

    ZipUpRecord record{};
    record.messageCallback = LogArchiveMessage;
    record.messageStream = stream;
    record.levelDigit = 0x36;
    std::copy_n("010270", 7, record.dateText);
    record.recurse = w.recurse ? 1 : 0;
    record.specCount = static_cast<int32_t>(specs.size());
    record.archivePath = path.c_str();
    record.specs = slots.data();

    setArchiveLogWindow(&w);
    clearArchiveAddedFiles();
    w.abortRequested = false;
    const ZipLibrary* abortVia = &lib;
    w.abortZip = [abortVia] { abortVia->setZIPabort(1); };
    lib.setZIPabort(0);
    w.zipping = true;
    lib.DllZipUpFiles(&record);  // its result is not examined: the archive's presence tells
    w.zipping = false;
    if (stream != nullptr) std::fclose(stream);
    if (!zcl.empty()) platform::deleteFile(zcl);
}

// Copies the finished archive to the chosen name: first beside it under a name of its own, then in
// its place, so that a failed copy leaves no half-written archive there.
bool deliver(const std::string& scratch, const std::string& chosen) {
    if (!platform::fileExists(scratch)) return false;
    std::string staged = platform::makeTempFile(folderOfPath(chosen), "qvn");
    if (staged.empty()) return false;
    if (!platform::copyFile(scratch, staged, true) ||
        !platform::moveFileReplacing(staged, chosen)) {
        platform::deleteFile(staged);
        return false;
    }
    return true;
}

void writeFailed(SigningWindow& w) {
    warn(w, "Error Writing Output File!", "Error Writing Output File");
    w.statusText = "Error Writing Output File!";
    w.messagesText += "Error Writing Output File!";
}

}  // namespace

void setArchiveLogWindow(SigningWindow* window) { logWindow = window; }
int archiveAddedFiles() { return addedFiles; }
void clearArchiveAddedFiles() { addedFiles = 0; }
void useZipLibrary(const ZipLibrary* lib) { chosenLibrary = lib; }

int ZIPDLL_API LogArchiveMessage(int, int, const char* text) {
    SigningWindow* w = logWindow;
    if (w == nullptr || text == nullptr) return 0;
    std::string t = text;
    if (t.rfind("  adding:", 0) == 0 || t.rfind("updating:", 0) == 0) ++addedFiles;
    // Dispatching, line ends, the status line and the trimmed log, as every packaging step logs.
    logPackagingMessage(*w, t);
    return 0;
}

void CreateZipArchive(SigningWindow& w) {
    std::vector<std::string> specs;
    const ZipLibrary* lib = nullptr;
    if (!takeFileList(w, specs, lib)) return;
    AppSettings& s = w.settings();
    std::optional<std::string> chosen = chooseArchive(w, "Save ZIP Archive As..", s.DefZIPDir);
    if (!chosen) {
        w.enableSigningControls(true);
        return;
    }
    s.DefZIPDir = folderOfPath(*chosen);
    startLog(w);

    const std::string scratch = s.workFolder + kOrdinaryZipScratch;
    platform::deleteFile(scratch);
    buildArchive(w, *lib, specs, scratch);

    if (w.abortRequested) {
        w.messagesText += "\r\nOperation Aborted!\r\n";
        w.statusText = "Operation Aborted!";
    } else if (deliver(scratch, *chosen)) {
        w.statusText = "ZIP file successfully created.";
        w.messagesText += "Finished creating: " + *chosen + ".\r\nTotal " +
                          std::to_string(archiveAddedFiles()) + " files added.\r\n";
    } else {
        writeFailed(w);
    }
    platform::deleteFile(scratch);
    w.enableSigningControls(true);
}

void CreateSignedZipArchive(SigningWindow& w) {
    std::vector<std::string> specs;
    const ZipLibrary* lib = nullptr;
    if (!takeFileList(w, specs, lib)) return;
    SignatureKey key;
    if (!w.openCurrentSignature(key)) return;  // it has enabled the controls again
    AppSettings& s = w.settings();
    std::optional<std::string> chosen =
        chooseArchive(w, "Save Signed ZIP Archive As..", s.DefSZIPDir);
    if (!chosen) {
        secureWipe(&key, sizeof key);
        w.enableSigningControls(true);
        return;
    }
    s.DefSZIPDir = folderOfPath(*chosen);
    startLog(w);

    const std::string scratch = s.workFolder + kSignedZipScratch;
    const std::string certificates = s.workFolder + kSignedZipCertificates;
    const std::string signerInfo = s.workFolder + kSignedZipSignerInfo;
    auto finish = [&] {
        secureWipe(&key, sizeof key);
        std::string current = platform::currentDirectory();
        for (const std::string& f : {scratch, certificates, signerInfo}) platform::deleteFile(f);
        platform::setCurrentDirectory(current);
        w.enableSigningControls(true);
        w.zipping = w.checking = false;
    };
    ensureFolder(s.workFolder);
    platform::deleteFile(scratch);
    buildArchive(w, *lib, specs, scratch);
    if (w.abortRequested) {
        log("\r\nOperation Aborted!\r\n");
        finish();
        return;
    }
    log("Files compressed: " + std::to_string(archiveAddedFiles()) + "\r\n");
    log("Start signing archive...");

    std::unique_ptr<ui::Progress> bar;
    if (w.showStatusProgress) bar = w.showStatusProgress();
    if (bar) bar->setRange(0, 100);
    w.checking = true;
    int shown = -1;
    auto progress = [&](int64_t done, int64_t total) {
        w.userInterface().dispatchWaitingMessages();
        int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (bar && percent != shown) bar->setPosition(percent);
        shown = percent;
    };

    std::string certificationFile;
    uint32_t flags = 0;
    if (w.signatureNotarized) {
        std::string list = s.DefZIPKeyFile.substr(
                               0, s.DefZIPKeyFile.size() >= 3 ? s.DefZIPKeyFile.size() - 3 : 0) +
                           "cel";
        if (!platform::copyFile(list, certificates, true)) {
            warn(w,
                 "Error copying notary certificates.\nThe signature can only be used as \"Not "
                 "Notarized\".",
                 "Error Copying Notary Certificates");
            w.signatureNotarized = false;
        }
    }
    if (w.signatureNotarized) {
        certificationFile = certificates;
        flags = TRAILER_NOTARIZED;
    } else if (writeSignerInformation(signerInfo, s.UnnotaName, s.UnnotaXinfo,
                                      SignerInformationForm::Windowed) ==
               kSignerInformationWritten) {
        certificationFile = signerInfo;
    }

    const uint32_t timeStamp = static_cast<uint32_t>(platform::nowSeconds());
    const uint32_t serial = static_cast<uint32_t>(s.SerialNumber);
    int result = appendSignatureTrailer(key, scratch, certificationFile, timeStamp, serial, flags,
                                        TrailerVariant::Windowed, progress);
    bar.reset();

    if (result == kTrailerAborted) {
        w.messagesText += "\r\nOperation Aborted!\r\n";
        w.statusText = "Operation Aborted!";
    } else if (result != kTrailerWritten) {
        warn(w, "Error Signing zip file.", "Error Creating Signed ZIP Archive");
        finish();  // the log stays as it was
        return;
    } else if (deliver(scratch, *chosen)) {
        w.statusText = "Signed ZIP archive is successfully created.";
        w.messagesText += "\r\nSigned ZIP archive: " + *chosen + " is successfully created.\r\n" +
                          "Serial Number: " + std::to_string(serial) +
                          "    Time Stamp: " + formatUtcTime(static_cast<int32_t>(timeStamp)) +
                          "\r\n";
        s.SerialNumber = static_cast<int32_t>(serial + 1u);
        w.serialText = std::to_string(static_cast<uint32_t>(s.SerialNumber));
    } else {
        writeFailed(w);
    }
    show(w);
    finish();
}
