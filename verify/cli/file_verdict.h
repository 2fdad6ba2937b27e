// What vaneverify says of one file: the library's report judged against the trusted list.
#pragma once

#include <string>

#include "verify/id_lookup.h"
#include "verify/signed_file_check.h"
#include "verify/trusted_list.h"
#include "verify/verdict.h"

struct FileVerdict {
    std::string file;  // as given on the command line
    VerifyReport report;
    bool trustChecked = false;  // --trusted was given and the signature is valid
    bool trusted = false;
    Verdict verdict = Verdict::ReadError;
    int exitCode = 0;
    const char* result = "";  // valid, untrusted, invalid, unsigned, error
    bool lookedUp = false;    // the directory was asked about the signer: lookup says what
    LookupResult lookup;
};

// trusted: the list of --trusted, or nullptr without it.
FileVerdict judgeFile(const std::string& file, VerifyReport report, const TrustedList* trusted);

// The verdict once the directory was asked (lookup already applied to the report): when required,
// a directory that could not be asked makes it LookupFailed.
void addLookup(FileVerdict& verdict, const LookupResult& lookup, bool required);
