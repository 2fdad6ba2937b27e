// Moving a signature whose revocation has been submitted into the revoked folder, with the
// messages the ID entry shows when a file stays behind.
#pragma once

#include <string>

#include "ui/ui.h"

// Copies the signature's files into the revoked folder and deletes them from the signature folder
// once the ".key" and ".txt" copies succeeded. False (after a message) when something failed.
bool moveSignatureToRevoked(ui::Ui& ui, const std::string& signatureFolder, const std::string& id);
