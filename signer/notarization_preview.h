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
    std::string issuedBy;      // 1000
    std::string serialNumber;  // 1001
    std::string issueDate;     // 1003
    std::string issuer;        // 1004: the notary's ID and validity
    std::string validity;      // 1128
    std::string statement;     // 1006, several lines (CR LF or LF as the block holds them)
};
