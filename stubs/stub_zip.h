// Unpacks the archive a stub carries: stored and deflated members, each written to a scratch file
// beside its target, checked against its CRC-32 and size, and only then put in its place, so the
// target folder never holds a partly written or unchecked file.
#pragma once

#include <stdint.h>

#include "stubs/stub_file.h"

enum class ReplaceAnswer { Replace, Skip, Cancel };

class ExtractObserver {
  public:
    // A member's target exists and the run does not overwrite without asking.
    virtual ReplaceAnswer askReplace(const char* path) = 0;
    // Compressed bytes done of the archive's total.
    virtual void progress(uint32_t done, uint32_t total) = 0;

    virtual ~ExtractObserver() = default;
};

// Extracts the archive that lies in [archiveStart, archiveEnd) of file into folder (ending with
// a backslash, created when missing). Every member name is checked before anything is written:
// one that would leave the folder refuses the whole archive. Returns kStubOk, kStubCancelled,
// kStubDamaged, kStubUnsafeName, kStubExtractFailed or kStubFolderFailed, with the reason set.
int extractArchive(StubFile& file, uint32_t archiveStart, uint32_t archiveEnd, const char* folder,
                   bool overwrite, ExtractObserver& observer);

// False for a member name (backslashes already) that is absolute, names a drive or stream, or
// has a component Windows reads as ".." (also with trailing dots or blanks).
bool staysInFolder(const char* name);

// Creates every folder along path up to its last backslash. False when one cannot be made.
bool makeFoldersAlong(const char* path);
