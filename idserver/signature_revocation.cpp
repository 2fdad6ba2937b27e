/*
 * Runs the file move for a revoked signature and turns its outcome into message boxes. Warnings
 * raised during the move appear through the callback; what stayed behind is reported afterwards.
 */
#include "idserver/signature_revocation.h"

#include "keystore/signature_folder.h"

namespace {

void showCannotMove(ui::Ui& ui, const std::string& file) {
    ui.showMessage(
        message("Cannot move file" + file, "ERROR - Cannot Move File.", ui::Icon::Warning));
}

}  // namespace

bool moveSignatureToRevoked(ui::Ui& ui, const std::string& signatureFolder, const std::string& id) {
    FolderWarning warn = [&ui](const std::string& text, const std::string& title) {
        ui.showMessage(message(text, title, ui::Icon::Warning));
    };
    RevokeOutcome outcome = revokeSignatureFiles(signatureFolder, id, warn);
    // Certificates left behind are reported but do not by themselves make the result false; only
    // outcome.result decides that.
    if (!outcome.certificatesKept.empty()) showCannotMove(ui, outcome.certificatesKept);
    if (outcome.result == RevokeResult::CopyFailed) showCannotMove(ui, outcome.failedCopy);
    return outcome.result == RevokeResult::Moved;
}
