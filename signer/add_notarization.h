// The steps window's Add Notarization button: a received certificate file is read, shown and
// added to the certificate list of the signature it notarizes.
#pragma once

#include <string>

#include "signer/app_settings.h"
#include "ui/ui.h"

void addNotarization(ui::Ui& ui, AppSettings& settings);

// addCertificateToList with its questions asked through ui and the invalid-certificate message
// shown; the result codes are those of addCertificateToList.
int addCertificateToListAsking(ui::Ui& ui, const std::string& listPath,
                               const std::string& certificateText);
