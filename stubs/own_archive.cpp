/*
 * Opens the stub's own file, reads its options and checks its signature, in that order because the
 * check needs the signature ID from the options. The options are filled in before they are
 * verified, so callers may use them only after kStubOk.
 */
#include "stubs/own_archive.h"

#include "stubs/stub_command_line.h"
#include "stubs/stub_report.h"

int openOwnArchive(StubFile& file, int textCount, StubOptions& options, SelfCheck& check) {
    char path[MAX_PATH];
    if (!ownPath(path) || !file.open(path)) {
        setFailure("Cannot read the program's own file");
        return kStubDamaged;
    }
    if (!readStubOptions(file, textCount, options)) return kStubDamaged;
    if (!checkOwnSignature(file, optionText(options, kSignatureIdText), check))
        return kStubBadSignature;
    // Comparable only now that the check has set trailerStart. Equal values pass and mean an
    // archive of no bytes.
    if (options.archiveStart > check.trailerStart) {
        setFailure("The options block of the file runs into its signature");
        return kStubDamaged;
    }
    return kStubOk;
}

void signerLines(const StubOptions& options, char* out, size_t size) {
    textCopy(out, size, "Signed by: ");
    textAppend(out, size, optionText(options, kSignerNameText));
    textAppend(out, size, "\r\nSignature ID: ");
    textAppend(out, size, optionText(options, kSignatureIdText));
}
