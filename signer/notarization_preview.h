// The dialog that shows a received certificate before it is added to its signature.
#pragma once

#include <string>

#include "certs/notary_certificate.h"
#include "ui/ui.h"

class NotarizationPreviewDialog : public ui::DialogModel {
  public:
    static constexpr const char* kKind = "NotarizationPreview";
    explicit NotarizationPreviewDialog(const NotaryCertificate& certificate);
    const char* dialogKind() const override { return kKind; }

    std::string title;
    std::string issuedBy;
    std::string serialNumber;
    std::string issueDate;
    std::string issuer;  // the notary's ID and validity
    std::string validity;
    std::string statement;  // several lines (CR LF or LF as the block holds them)
};
