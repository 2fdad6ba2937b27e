// The signing window: the current signature, its certificates, and the state that the signing and
// packaging operations read and write.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "product_version.h"
#include "certs/notary_certificate.h"
#include "crypto/signature_scheme.h"
#include "keystore/key_file.h"
#include "platform/system_info.h"
#include "signer/app_settings.h"
#include "signer/window_commands.h"
#include "ui/ui.h"

enum class SigningControl {
    UseAnother,
    ViewCertificates,
    Unnotarized,
    SetSerial,
    Change,
    Help,
    OrdinaryZip,
    SignedZip,
    SelfExtractor,
    SelfInstaller,
    SignOther,
    BrowseAdd,
    Exit,
    Files,
    Recurse,
    Count
};

class SigningWindow : public ui::DialogModel {
  public:
    static constexpr const char* kKind = "Signing";
    static constexpr const char* kTitle = "Quorvane File Signer - Version " QVN_VERSION;
    static constexpr int kAboutCommand = 16;  // the system-menu item that opens the About box

    // commands: what the operation buttons run (none: they do nothing).
    SigningWindow(ui::Ui& ui, AppSettings& settings, WindowCommands* commands = nullptr);
    ~SigningWindow() override;
    const char* dialogKind() const override { return kKind; }

    // The opening steps, run by the view once its controls exist.
    void open();
    void refreshCurrentSignature();
    void composeSignerInfo();
    void enableSigningControls(bool enable);
    // Fills key with the current signature's private key, asking for the pass phrase unless one
    // was accepted in this window. False after any failure or Cancel, with the controls enabled.
    bool openCurrentSignature(SignatureKey& key);

    void useAnotherSignature();
    void viewCertificates();
    void showUnnotarizedInformation();
    void setSerialNumber();
    void changeDefaultFolder();
    void helpPressed();
    void aboutPressed();
    // The operation buttons, run by the window's commands.
    void signOtherPressed();
    void ordinaryZipPressed();
    void signedZipPressed();
    void selfExtractorPressed();
    void selfInstallerPressed();
    // Exit or the close box: true when the window may close.
    bool exitRequested();
    // A left click on the window's background: the same questions, and the window stays open.
    void backgroundClicked();

    bool enabled(SigningControl c) const { return enabled_[static_cast<size_t>(c)]; }

    std::string signatureText;
    std::string filesText;
    bool recurse = true;
    std::string messagesText;
    std::string folderText;
    std::string serialText;
    std::string statusText;
    std::string defaultFolder;
    std::string startDirectory;  // current when the window opened, for the ZIP builder
    bool signatureUsable = false;
    bool signatureNotarized = false;
    uint32_t publicKey[32] = {};
    int32_t publicValidity[2] = {0, 0};
    std::string signatureId;
    std::vector<NotaryCertificate> certificates;
    bool passPhraseKnown = false;
    uint8_t cachedKey[8] = {};
    bool zipping = false;
    bool abortRequested = false;
    bool checking = false;
    SigningControl defaultControl = SigningControl::OrdinaryZip;

    // Asked to stop the ZIP writer and the integrity check (the packaging operations set them).
    std::function<void()> abortZip;
    std::function<void()> abortCheck;
    // The progress bar that the signing and packaging operations put into the status line's area
    // while they run (range 0 to 100); the view supplies it, and it goes when released.
    std::function<std::unique_ptr<ui::Progress>()> showStatusProgress;
    // Called when fields or enabling changed so the view can show them.
    std::function<void()> changed;
    // The clock of the time stamps (seconds since 1970, UTC) and what the signings add to the
    // arithmetic; tests give their own.
    std::function<int64_t()> now = [] { return platform::nowSeconds(); };
    SignatureHooks signatureHooks;

    AppSettings& settings() { return settings_; }
    ui::Ui& userInterface() { return ui_; }

  private:
    void notify() {
        if (changed) changed();
    }
    void failOpen();
    bool askAbort(bool zipPart);

    ui::Ui& ui_;
    AppSettings& settings_;
    WindowCommands* commands_;
    std::array<bool, static_cast<size_t>(SigningControl::Count)> enabled_{};
};
