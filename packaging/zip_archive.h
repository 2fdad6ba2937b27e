// The signing window's ZIP operations: Create Ordinary ZIP and Create Signed ZIP, built with the
// ZIP-writing library, and the log that its messages go to.
#pragma once

#include <string>

#include "packaging/zip_library.h"

struct PackagingContext;

// Scratch names in the work folder.
inline constexpr char kOrdinaryZipScratch[] = "tempzip.tmp";
inline constexpr char kSignedZipScratch[] = "XYL1223.zip";
inline constexpr char kSignedZipCertificates[] = "XYL1223.cel";
// The log is cut back once it passes kLogLimit characters: up to the first LF from kLogCut on.
inline constexpr size_t kLogLimit = 32000;
inline constexpr size_t kLogCut = 10000;

void CreateZipArchive(const PackagingContext& window);
void CreateSignedZipArchive(const PackagingContext& window);

// The message callback of DllZipUpFiles, also called by the program for its own lines as
// (0, length, text). Logs into the window set with setArchiveLog; returns 0.
int ZIPDLL_API LogArchiveMessage(int a, int b, const char* text);
// The window whose log LogArchiveMessage writes to (null: none).
void setArchiveLog(const PackagingContext* context);
// Messages that began with "  adding:" or "updating:" since the count was last cleared.
int archiveAddedFiles();
void clearArchiveAddedFiles();

// The library the operations use; null restores loading zipdll2.dll from the program's folder.
// Tests hand in their own, or one without entry points to play a missing library.
void useZipLibrary(const ZipLibrary* library);
