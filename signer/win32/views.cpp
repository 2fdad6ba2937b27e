/*
 * Ties the signer's dialogs to the Win32 Ui. The constructor plugs in the help topics and the way
 * a help window is shown, and registerSignerViews enters the views that model dialogs are shown
 * with, so it has to run before the first of them opens. The pass phrase goes another way, through
 * a dialog function called directly.
 */
#include "signer/win32/views.h"

#include "signer/help_topics.h"
#include "signer/help_window.h"
#include "signer/win32/about_view.h"
#include "signer/win32/certificate_viewer_view.h"
#include "signer/win32/entropy_view.h"
#include "signer/win32/generation_status_view.h"
#include "signer/win32/generation_summary_view.h"
#include "signer/win32/help_window_view.h"
#include "signer/win32/id_entry_view.h"
#include "signer/win32/notarization_preview_view.h"
#include "signer/win32/pass_phrase_view.h"
#include "signer/win32/selection_view.h"
#include "signer/win32/self_extractor_options_view.h"
#include "signer/win32/self_installer_options_view.h"
#include "signer/win32/serial_number_view.h"
#include "signer/win32/signature_folder_view.h"
#include "signer/win32/signing_view.h"
#include "signer/win32/steps_view.h"
#include "signer/win32/submit_agreement_view.h"
#include "signer/win32/unnotarized_view.h"
#include "signer/win32/validity_view.h"

SignerUi::SignerUi(std::string programName, std::string helpFile)
    : Win32Ui(std::move(programName), std::move(helpFile)) {
    folderPickerHelpTopic = kHelpFolderPicker;
    // The lambda keeps this object's address, so it is valid only while the SignerUi stays where
    // it was built.
    showHelpWindow = [this](int topic) {
        HelpWindow window(topic);
        // An unknown topic opens no window, and false tells the caller so.
        if (!window.found) return false;
        runDialog(window);
        return true;
    };
}

bool SignerUi::askPassPhrase(const std::string& prompt, std::string& passPhrase) {
    return runPassPhraseDialog(owner(), prompt, passPhrase, [this] { showHelp(kHelpPassPhrase); });
}

// A new dialog model needs its view added here, or no view is found for its kind.
void registerSignerViews(ui::win32::Win32Ui& ui) {
    addStepsView(ui);
    addSigningView(ui);
    addSignatureFolderView(ui);
    addSelectionView(ui);
    addCertificateViewerView(ui);
    addUnnotarizedView(ui);
    addSerialNumberView(ui);
    addAboutView(ui);
    addNotarizationPreviewView(ui);
    addIdEntryView(ui);
    addSubmitAgreementView(ui);
    addSelfExtractorOptionsView(ui);
    addSelfInstallerOptionsView(ui);
    addValidityView(ui);
    addEntropyView(ui);
    addGenerationStatusView(ui);
    addGenerationSummaryView(ui);
    addHelpWindowView(ui);
}
