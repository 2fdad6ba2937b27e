// Where the windowed signer keeps its settings; the console signer reads and writes the same key.
#pragma once

#include "platform/settings.h"

inline constexpr platform::RootKey kSettingsRoot = platform::RootKey::CurrentUser;
inline constexpr const char* kSettingsKeyPath =
    "Software\\Brantoval\\QVN File Signer\\VANEMARK\\QVN File Signer";

// The mark the windowed signer holds while it runs (the uninstaller waits for it to be closed).
inline constexpr const char* kSignerRunningMark = "Brantoval.QVNFileSigner.vanemark";
