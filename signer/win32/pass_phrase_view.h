// The windowed signer's pass-phrase dialog.
#pragma once

#include <windows.h>

#include <string>

// Asks for the pass phrase under prompt; on OK the typed text is in passPhrase (the caller wipes
// it) and the dialog keeps no copy.
bool runPassPhraseDialog(HWND owner, const std::string& prompt, std::string& passPhrase);
