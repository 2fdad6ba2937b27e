/*
 * Forwards each window command to the operation that does the work. The packaging commands build a
 * fresh context from the window at each call, so none outlives the window it refers to.
 */
#include "app/windowed_signer_commands.h"

#include "app/id_entry.h"
#include "app/signing_window_context.h"
#include "packaging/self_extractor.h"
#include "packaging/sign_other_files.h"
#include "packaging/zip_archive.h"

void WindowedSignerCommands::signOther(SigningWindow& window) {
    signOtherFiles(packagingContextOf(window));
}

void WindowedSignerCommands::createOrdinaryZip(SigningWindow& window) {
    CreateZipArchive(packagingContextOf(window));
}

void WindowedSignerCommands::createSignedZip(SigningWindow& window) {
    CreateSignedZipArchive(packagingContextOf(window));
}

void WindowedSignerCommands::createSelfExtractor(SigningWindow& window) {
    MakeSelfExtractor(packagingContextOf(window));
}

void WindowedSignerCommands::createSelfInstaller(SigningWindow& window) {
    MakeSelfInstaller(packagingContextOf(window));
}

void WindowedSignerCommands::submitToIdServer(ui::Ui& ui, AppSettings& settings) {
    // post_ goes in by value and stays here for the next submission. The result is dropped because
    // the dialog's fields reach the settings either way.
    openIdEntryDialog(ui, settings, post_);
}
