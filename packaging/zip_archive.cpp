/*
 * Runs both ZIP operations from the window's file list to a finished archive. The list is split
 * and the library found, a target name is asked for, the library builds a scratch archive in the
 * work folder, and deliver copies it to the chosen name; the signed operation unlocks a key first
 * and signs the scratch file before delivery. File-scope state links the steps: buildArchive sets
 * the log context and clears the added-file count before the library runs, and later log lines and
 * totals rely on both. Results go into the window's status and message texts.
 */
#include "packaging/zip_archive.h"

#include <algorithm>
#include <memory>
#include <cstdio>
#include <optional>
#include <vector>

#include "certs/certificate_list.h"
#include "crypto/wipe.h"
#include "platform/path_utils.h"
#include "packaging/file_list.h"
#include "packaging/self_extractor.h"
#include "packaging/window_signing.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "packaging/packaging_context.h"
#include "trailer/trailer.h"

namespace {

using ui::Icon;

constexpr WindowSigningTexts kSigningTexts = {"Error Creating Signed ZIP Archive",
                                              "Error Signing zip file."};

// A copy: the caller's context may be a temporary, the window fields it refers to are not.
std::unique_ptr<PackagingContext> logContext;
// Raised by LogArchiveMessage while the library reports its work and cleared by buildArchive, so
// it holds the total of the latest build only.
int addedFiles = 0;
// When null, library() falls back to zipLibrary.
const ZipLibrary* chosenLibrary = nullptr;

void show(const PackagingContext& w) {
    if (w.changed) w.changed();
}

void warn(const PackagingContext& w, const std::string& text, const std::string& title) {
    w.ui.showMessage(message(text, title, Icon::Warning));
}

void log(const std::string& text) {
    LogArchiveMessage(0, static_cast<int>(text.size()), text.c_str());
}

// Sets tried before looking, so the warning can name the expected path. A library object lacking
// either entry point counts as missing, which also covers one handed in through useZipLibrary.
const ZipLibrary* library(const PackagingContext& w, std::string& tried) {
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
bool takeFileList(const PackagingContext& w, std::vector<std::string>& specs,
                  const ZipLibrary*& lib) {
    // On success the controls stay disabled, and the caller must enable them on every later way
    // out; only the failures below enable them here.
    w.enableControls(false);
    // Zero means an empty list and a negative count unbalanced quotes; both are refused before any
    // library is loaded or dialog shown.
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
    w.enableControls(true);
    return false;
}

// Gives nullopt both when the dialog is cancelled and when it returns no path, so callers have one
// case to handle.
std::optional<std::string> chooseArchive(const PackagingContext& w, const char* title,
                                         const std::string& initialFolder) {
    ui::FileDialogRequest request;
    request.title = title;
    request.filters = {{"ZIP Archives (*.zip)", "*.zip"}, {"All Files (*.*)", "*.*"}};
    request.defaultExtension = "zip";
    request.initialFolder = initialFolder;
    request.mustExist = true;  // the save dialog asks before replacing
    ui::FileDialogResult result;
    if (!w.ui.chooseSaveFile(request, result) || result.paths.empty()) {
        return std::nullopt;
    }
    return result.paths.front();
}

// Replaces the previous log instead of adding to it. The current directory is set before the
// build, so that relative file names opened from then on resolve against DefZIPCurDir.
void startLog(const PackagingContext& w) {
    platform::setCurrentDirectory(w.settings.DefZIPCurDir);
    w.messagesText = "Start compressing files..\r\n";
    show(w);
}

// Builds the archive at path with the library, as the record describes it; true unless aborted.
void buildArchive(const PackagingContext& w, const ZipLibrary& lib, std::vector<std::string>& specs,
                  const std::string& path) {
    // The slots point into the strings' own buffers, so specs must not be changed or resized until
    // DllZipUpFiles has returned.
    std::vector<char*> slots;
    for (std::string& s : specs) slots.push_back(s.data());
    // Leaves at least one null after the last name and never fewer than three slots: one name
    // gives max(2, 3) = 3 slots, two of them null, while five names give 6.
    slots.resize(std::max<size_t>(slots.size() + 1, 3), nullptr);
    std::string zcl = platform::makeTempFile(w.settings.workFolder, "zcl");
    // Without a temporary file the stream stays null and the build still goes ahead; the clean-up
    // below checks for both cases.
    FILE* stream = zcl.empty() ? nullptr : std::fopen(zcl.c_str(), "w");

    ZipUpRecord record{};
    record.messageCallback = LogArchiveMessage;
    record.messageStream = stream;
    record.levelDigit = 0x36;
    // Seven characters: the six digits and the terminating zero.
    std::copy_n("010270", 7, record.dateText);
    record.recurse = w.recurse ? 1 : 0;
    record.specCount = static_cast<int32_t>(specs.size());
    record.archivePath = path.c_str();
    record.specs = slots.data();

    // Must come before the library call, whose messages reach the window only through this
    // context. The count and the abort flag are reset here too, or an earlier run's values would
    // show up in this one's result.
    setArchiveLog(&w);
    clearArchiveAddedFiles();
    w.abortRequested = false;
    // The callback stays in the window after this function returns, so it captures the library's
    // address by value; a reference to a local would dangle.
    const ZipLibrary* abortVia = &lib;
    w.abortZip = [abortVia] { abortVia->setZIPabort(1); };
    // Clears the library's own flag, which an earlier abort set to 1.
    lib.setZIPabort(0);
    w.zipping = true;
    lib.DllZipUpFiles(&record);  // its result is not examined: the archive's presence tells
    w.zipping = false;
    // Closed before deletion, since Windows does not normally delete a file that is still open.
    if (stream != nullptr) std::fclose(stream);
    if (!zcl.empty()) platform::deleteFile(zcl);
}

// Copies the finished archive to the chosen name: first beside it under a name of its own, then in
// its place, so that a failed copy leaves no half-written archive there.
bool deliver(const std::string& scratch, const std::string& chosen) {
    // This is where a failed build is noticed: no scratch file means nothing to deliver.
    if (!platform::fileExists(scratch)) return false;
    // Staging in the target's own folder lets the last step be a rename. makeTempFile already
    // creates the file, so the copy below has to allow replacing. If the copy or the rename fails,
    // the staged file is removed and an archive already under the chosen name stays.
    std::string staged = platform::makeTempFile(folderOfPath(chosen), "qvn");
    if (staged.empty()) return false;
    if (!platform::copyFile(scratch, staged, true) ||
        !platform::moveFileReplacing(staged, chosen)) {
        platform::deleteFile(staged);
        return false;
    }
    return true;
}

void writeFailed(const PackagingContext& w) {
    warn(w, "Error Writing Output File!", "Error Writing Output File");
    w.statusText = "Error Writing Output File!";
    w.messagesText += "Error Writing Output File!";
}

}  // namespace

void setArchiveLog(const PackagingContext* context) {
    logContext = context ? std::make_unique<PackagingContext>(*context) : nullptr;
}
int archiveAddedFiles() { return addedFiles; }
void clearArchiveAddedFiles() { addedFiles = 0; }
void useZipLibrary(const ZipLibrary* lib) { chosenLibrary = lib; }

int ZIPDLL_API LogArchiveMessage(int, int, const char* text) {
    const PackagingContext* w = logContext.get();
    if (w == nullptr || text == nullptr) return 0;
    std::string t = text;
    // rfind with position 0 matches only at the start of the text: "  adding: a.txt" is counted,
    // "not  adding: a.txt" is not.
    if (t.rfind("  adding:", 0) == 0 || t.rfind("updating:", 0) == 0) ++addedFiles;
    // Dispatching, line ends, the status line and the trimmed log, as every packaging step logs.
    logPackagingMessage(*w, t);
    return 0;
}

void CreateZipArchive(const PackagingContext& w) {
    std::vector<std::string> specs;
    const ZipLibrary* lib = nullptr;
    if (!takeFileList(w, specs, lib)) return;
    const PackagingSettings& s = w.settings;
    std::optional<std::string> chosen = chooseArchive(w, "Save ZIP Archive As..", s.DefZIPDir);
    if (!chosen) {
        w.enableControls(true);
        return;
    }
    s.DefZIPDir = folderOfPath(*chosen);
    startLog(w);

    const std::string scratch = s.workFolder + kOrdinaryZipScratch;
    // A leftover from an earlier run has to go first: deliver judges the build by the file's
    // presence and would pass off the old archive as new.
    platform::deleteFile(scratch);
    buildArchive(w, *lib, specs, scratch);

    // Checked before deliver, because an aborted build may still have left a scratch file.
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
    w.enableControls(true);
}

void CreateSignedZipArchive(const PackagingContext& w) {
    std::vector<std::string> specs;
    const ZipLibrary* lib = nullptr;
    if (!takeFileList(w, specs, lib)) return;
    SignatureKey key;
    // The key is held from here on, so each later exit wipes it, either directly or through
    // finish.
    if (!w.unlockKey(key)) return;  // it has enabled the controls again
    const PackagingSettings& s = w.settings;
    std::optional<std::string> chosen =
        chooseArchive(w, "Save Signed ZIP Archive As..", s.DefSZIPDir);
    if (!chosen) {
        secureWipe(&key, sizeof key);
        w.enableControls(true);
        return;
    }
    s.DefSZIPDir = folderOfPath(*chosen);
    startLog(w);

    const std::string scratch = s.workFolder + kSignedZipScratch;
    const std::string certificates = s.workFolder + kSignedZipCertificates;
    // Shared ending for every path after the build has begun: wipes the key, deletes both scratch
    // files, enables the controls and clears the busy flags. It captures by reference and must be
    // called before this function returns.
    auto finish = [&] {
        secureWipe(&key, sizeof key);
        std::string current = platform::currentDirectory();
        for (const std::string& f : {scratch, certificates}) platform::deleteFile(f);
        platform::setCurrentDirectory(current);
        w.enableControls(true);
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
    // log writes through the context that buildArchive set, so these lines cannot move above that
    // call.
    log("Files compressed: " + std::to_string(archiveAddedFiles()) + "\r\n");
    log("Start signing archive...");

    WindowProgress progress(w);
    // Stays empty unless the window is notarized and the copy succeeds. A failed copy does not
    // stop the operation: after the warning the notarized mark is dropped and signing continues
    // with the signer information instead.
    std::string certificationFile;
    if (w.signatureNotarized) {
        if (platform::copyFile(certificateListPathFor(s.DefZIPKeyFile), certificates, true)) {
            certificationFile = certificates;
        } else {
            warn(w,
                 "Error copying notary certificates.\nThe signature can only be used as \"Not "
                 "Notarized\".",
                 "Error Copying Notary Certificates");
            w.signatureNotarized = false;
        }
    }
    const WindowSigningResult result =
        signForWindow(w, key, scratch, SigningMode{}, certificationFile, kSigningTexts, progress,
                      [&](const std::string& signedPath) { return deliver(signedPath, *chosen); });
    // Refused leaves early, since its message has already been shown; the other outcomes set their
    // texts and then share show and finish below.
    switch (result.outcome) {
        case WindowSigningOutcome::Aborted:
            w.messagesText += "\r\nOperation Aborted!\r\n";
            w.statusText = "Operation Aborted!";
            break;
        case WindowSigningOutcome::Refused:
            finish();  // the log stays as it was
            return;
        case WindowSigningOutcome::Delivered:
            w.statusText = "Signed ZIP archive is successfully created.";
            w.messagesText += "\r\nSigned ZIP archive: " + *chosen +
                              " is successfully created.\r\n" + signedSerialLine(result);
            break;
        case WindowSigningOutcome::NotDelivered: writeFailed(w); break;
    }
    show(w);
    finish();
}
