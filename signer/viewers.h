// The small windows the main windows open: the notary-certificate viewer, the unnotarized
// information, the serial-number dialog and the About box.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "certs/notary_certificate.h"
#include "signer/app_settings.h"
#include "ui/ui.h"

class CertificateViewer : public ui::DialogModel {
  public:
    static constexpr const char* kKind = "CertificateViewer";
    CertificateViewer(ui::Ui& ui, const std::vector<NotaryCertificate>& certificates)
        : ui_(ui), certificates_(certificates) {}
    const char* dialogKind() const override { return kKind; }

    void show(int index);  // fills every field for certificate index
    void next();
    void previous();
    void helpPressed();

    int index = 0;
    std::string title;
    std::string heading;
    std::string issuedBy;
    std::string serialNumber;
    std::string onDate;
    std::string certificateValidity;
    std::string statement;
    std::string issuerIdAndValidity;
    bool previousEnabled = false;
    bool nextEnabled = false;
    bool focusOnNext = false;  // else the focus and the default are on Exit

  private:
    ui::Ui& ui_;
    const std::vector<NotaryCertificate>& certificates_;
};

class UnnotarizedInformation : public ui::DialogModel {
  public:
    static constexpr const char* kKind = "UnnotarizedInformation";
    static constexpr const char* kTitle = "Information to be attached to your signature.";
    const char* dialogKind() const override { return kKind; }
    std::string name;
    std::string otherInformation;
};

class SerialNumberDialog : public ui::DialogModel {
    ui::Ui& ui_;

  public:
    static constexpr const char* kKind = "SerialNumber";
    static constexpr const char* kTitle = "Enter New Seiral Number";
    static constexpr int32_t kLowest = 1;
    static constexpr int32_t kHighest = 2147483647;
    SerialNumberDialog(ui::Ui& ui, int32_t current) : ui_(ui), text(std::to_string(current)) {}
    const char* dialogKind() const override { return kKind; }

    // OK: true with value set when text holds an integer in range; otherwise the message has been
    // shown and the dialog stays open with the focus on the box.
    bool accept();
    void helpPressed();

    std::string text;
    int32_t value = 0;
};

class AboutBox : public ui::DialogModel {
  public:
    static constexpr const char* kKind = "About";
    const char* dialogKind() const override { return kKind; }
};

void showCertificates(ui::Ui& ui, const std::vector<NotaryCertificate>& certificates);
void showUnnotarizedInformation(ui::Ui& ui, const AppSettings& settings);
std::optional<int32_t> editSerialNumber(ui::Ui& ui, int32_t current);
void showAbout(ui::Ui& ui);
