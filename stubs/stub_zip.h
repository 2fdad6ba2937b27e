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
    virtual void progress(uint64_t done, uint64_t total) = 0;

    virtual ~ExtractObserver() = default;
};

// Extracts the archive that lies in [archiveStart, archiveEnd) of file into folder (ending with
// a backslash, created when missing). Every member name is checked before anything is written:
// one that would leave the folder or names a device refuses the whole archive. A run that fails
// or is cancelled part way takes back what it did: the files it wrote and the folders it made go,
// the files it replaced come back. Returns kStubOk, kStubCancelled, kStubDamaged,
// kStubUnsafeName, kStubExtractFailed or kStubFolderFailed, with the reason set.
int extractArchive(StubFile& file, uint32_t archiveStart, uint32_t archiveEnd, const char* folder,
                   bool overwrite, ExtractObserver& observer);
