// The store step of signature generation: the new signature's two files in the signature folder.
#pragma once

#include <cstdint>

#include "keystore/key_file.h"
#include "signer/app_settings.h"
#include "signer/generation_summary.h"
#include "ui/ui.h"

// Writes <ID>.key (read back to check it) and <ID>.txt into the signature folder, asking Retry or
// Cancel on each failure, and makes the new signature the current one as soon as its key file is
// sound. True when both files are written; summary then holds the dialog's texts.
bool writeNewSignatureFiles(ui::Ui& ui, AppSettings& settings, const SignatureKey& key,
                            const uint8_t cipherKey[8], GenerationSummary& summary);
