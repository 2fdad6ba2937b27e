// What both stubs do first: open their own file, read the options block at the image end and
// check the signature trailer before anything else happens.
#pragma once

#include "stubs/self_check.h"
#include "stubs/stub_file.h"
#include "stubs/stub_options.h"

// Text 4 of both blocks is the signer's signature ID, text 5 the signer's name.
inline constexpr int kSignatureIdText = 4;
inline constexpr int kSignerNameText = 5;

// Returns kStubOk, kStubDamaged or kStubBadSignature (with the reason set).
int openOwnArchive(StubFile& file, int textCount, StubOptions& options, SelfCheck& check);

// "Signed by: <name>\r\nSignature ID: <ID>" for the dialogs.
void signerLines(const StubOptions& options, char* out, size_t size);
