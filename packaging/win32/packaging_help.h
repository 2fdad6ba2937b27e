// Help topics of the packaging dialogs in vanemark.hlp, after the signer's own.
#pragma once

inline constexpr int kHelpSelfExtractorOptions = 20;
inline constexpr int kHelpSelfInstallerOptions = 21;
