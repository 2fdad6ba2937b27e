// The agreement a user accepts by typing the pass phrase of the signature being submitted.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui.h"

class SubmitAgreementDialog : public ui::DialogModel {
  public:
    static constexpr const char* kKind = "SubmitAgreement";
    static constexpr const char* kTitle = "Please read carefully before continue.";
    explicit SubmitAgreementDialog(const std::string& signatureId);
    ~SubmitAgreementDialog() override;
    SubmitAgreementDialog(const SubmitAgreementDialog&) = delete;
    SubmitAgreementDialog& operator=(const SubmitAgreementDialog&) = delete;
    const char* dialogKind() const override { return kKind; }

    // OK: derives both digest halves from passPhrase, then wipes the typed text.
    void accept();
    // Cancel: wipes the typed text.
    void cancel();
    // Wipes the digest halves once they have served.
    void wipeDigest();

    std::string text;        // the agreement
    std::string passPhrase;  // what the user typed, wiped by accept and cancel
    uint8_t keyFileKey[8] = {};
    uint8_t passPhraseCheck[8] = {};

  private:
    void wipePassPhrase();
};
