// How a stub ends: an exit code per kind of failure and one line of reason, written to standard
// error and, unless the run is silent, shown in a message box.
#pragma once

#include <stddef.h>

enum StubExit {
    kStubOk = 0,
    kStubCancelled = 1,      // the user closed the dialog or declined a question
    kStubDamaged = 2,        // the file cannot be read or its options block is not whole
    kStubBadSignature = 3,   // the signature trailer is missing, damaged or does not match
    kStubUnsafeName = 4,     // a member would land outside the target folder
    kStubExtractFailed = 5,  // a member could not be decoded, checked or written
    kStubFolderFailed = 6,   // the target folder cannot be made
    kStubProgramFailed = 7,  // the program to start or the setup program did not run
    kStubBadOption = 8,      // an option on the command line is not known
};

// Bounded text helpers: the stubs keep fixed buffers, never a growing container.
void textCopy(char* out, size_t size, const char* text);
void textAppend(char* out, size_t size, const char* text);
size_t textLength(const char* text);
bool textEqualNoCase(const char* a, const char* b);
void textAppendNumber(char* out, size_t size, unsigned long value);

// Remembers the reason of the first failure (later ones only follow from it).
void setFailure(const char* reason, const char* subject = nullptr);
const char* failureReason();

// Writes the reason to standard error; shows it titled title unless silent. Returns code.
int reportFailure(int code, const char* title, bool silent);
