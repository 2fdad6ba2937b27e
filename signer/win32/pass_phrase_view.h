// The windowed signer's pass-phrase dialog.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Asks for the pass phrase under prompt; on OK the typed text is in passPhrase (the caller wipes
// it) and the dialog keeps no copy. F1 calls help.
bool runPassPhraseDialog(HWND owner, const std::string& prompt, std::string& passPhrase,
                         const std::function<void()>& help);
