/*
 * Prepares the contents of the signer's small windows and runs them as dialogs. The certificate
 * viewer keeps one current index, and show rebuilds its texts and button states from that
 * certificate, so next and previous merely pick the index. The free functions build a model on the
 * stack, run it and let it go.
 */
#include "signer/viewers.h"

#include "platform/time_text.h"
#include "signer/help_topics.h"
#include "signer/integer_entry.h"

void CertificateViewer::show(int i) {
    int count = static_cast<int>(certificates_.size());
    // An empty list leaves the fields as they were. Otherwise the index is used unchecked, so
    // callers must pass one within the list.
    if (count == 0) return;
    index = i;
    const NotaryCertificate& c = certificates_[static_cast<size_t>(i)];
    heading = "Notary Certificate #" + std::to_string(i + 1);
    title = heading + " for Signature: ID = " + c.keyId;
    issuedBy = c.issuedBy;
    serialNumber = std::to_string(c.serialNumber);
    onDate = formatUtcTime(c.issueDate);
    certificateValidity = utcText(c.certValidFrom, " -- ") + formatUtcTime(c.certValidTo);
    statement = expandCertificateStatement(c);
    issuerIdAndValidity =
        c.notaryId + "    " + utcText(c.notaryValidFrom, " -- ") + formatUtcTime(c.notaryValidTo);
    // With three certificates, index 0 enables Next alone, 1 enables both and 2 enables Previous
    // alone.
    previousEnabled = i > 0;
    nextEnabled = i < count - 1;
    focusOnNext = nextEnabled;
}

void CertificateViewer::next() {
    if (index < static_cast<int>(certificates_.size()) - 1) show(index + 1);
}

void CertificateViewer::previous() {
    if (index > 0) show(index - 1);
}

void CertificateViewer::helpPressed() { ui_.showHelp(kHelpCertificateViewer); }

bool SerialNumberDialog::accept() {
    int64_t n = 0;
    if (!readIntegerEntry(ui_, text, kLowest, kHighest, n)) return false;
    // Cannot overflow, because the accepted range ends at the largest int32_t.
    value = static_cast<int32_t>(n);
    return true;
}

void SerialNumberDialog::helpPressed() { ui_.showHelp(kHelpSerialNumber); }

void showCertificates(ui::Ui& ui, const std::vector<NotaryCertificate>& certificates) {
    if (certificates.empty()) return;
    CertificateViewer viewer(ui, certificates);
    // The constructor fills no texts, so the first certificate must be loaded before the dialog
    // runs.
    viewer.show(0);
    ui.runDialog(viewer);
}

void showUnnotarizedInformation(ui::Ui& ui, const AppSettings& settings) {
    UnnotarizedInformation info;
    info.name = settings.UnnotaName;
    info.otherInformation = settings.UnnotaXinfo;
    ui.runDialog(info);
}

std::optional<int32_t> editSerialNumber(ui::Ui& ui, int32_t current) {
    SerialNumberDialog dialog(ui, current);
    // An empty result means the dialog was not confirmed, so the caller can tell that from a
    // number.
    if (!ui.runDialog(dialog)) return std::nullopt;
    return dialog.value;
}

void showAbout(ui::Ui& ui) {
    AboutBox about;
    ui.runDialog(about);
}
