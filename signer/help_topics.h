// Topics of the help file "vanemark.hlp" that the windows open.
#pragma once

inline constexpr int kHelpContents = 0;
inline constexpr int kHelpStepsWindow = 1;
inline constexpr int kHelpSigningWindow = 2;
inline constexpr int kHelpCertificateViewer = 3;
inline constexpr int kHelpSerialNumber = 4;
inline constexpr int kHelpFolderPicker = 5;
inline constexpr int kHelpSignatureFolder = 6;
inline constexpr int kHelpSelectSignature = 7;
inline constexpr int kHelpSelfExtractorOptions = 8;
inline constexpr int kHelpSelfInstallerOptions = 9;
inline constexpr int kHelpValidityPeriod = 10;
inline constexpr int kHelpEntropy = 11;
inline constexpr int kHelpGenerationStatus = 12;
inline constexpr int kHelpGenerationSummary = 13;

// Topics of the small dialogs, numbered apart from the windows'.
inline constexpr int kHelpPassPhrase = 20;
inline constexpr int kHelpUnnotarizedInformation = 21;
inline constexpr int kHelpAbout = 22;
// The verifier window, a program of its own that opens the same guide.
inline constexpr int kHelpVerifier = 23;

inline constexpr const char* kHelpFileName = "vanemark.hlp";
