// What a check of a signed file comes to, in words that every program of the verifier shows the
// same way: the console program's result names and exit codes, and the one-line texts a window
// shows beside its icon.
#pragma once

#include "verify/signed_file_check.h"

// Exit codes of the console verifier, one per verdict.
inline constexpr int kExitValid = 0;      // every file valid (and trusted, with a trusted list)
inline constexpr int kExitInvalid = 1;    // a signature does not verify
inline constexpr int kExitUnsigned = 2;   // a file carries no trailer
inline constexpr int kExitUntrusted = 3;  // valid, but by no ID the trusted list names
inline constexpr int kExitError = 4;      // usage or read error

enum class Verdict {
    Valid,               // the signature verifies, and is trusted where trust was asked for
    Untrusted,           // the signature verifies, but neither its signer nor a notary is trusted
    Changed,             // the signature does not verify: changed content, a damaged trailer
    DataAfterSignature,  // a complete signature followed by more data
    Revoked,             // the signature ID was revoked before the file was signed
    Unsigned,            // no signature trailer at all
    ReadError,           // the file cannot be read
    LookupFailed,        // the directory had to be asked about the signer and could not be
};

// How a window marks a verdict: a good result, one to look at twice, or a bad one.
enum class VerdictTone { Good, Caution, Bad };

struct VerdictText {
    const char* name;   // the machine-readable result: valid, untrusted, invalid, unsigned, error
    const char* label;  // the console's result after the file name: "valid", "INVALID", ...
    const char* line;   // one line for people, as a window shows it
    int exitCode;
    VerdictTone tone;
};

const VerdictText& verdictText(Verdict verdict);

// trustChecked: a trusted list was given; trusted: what signatureTrusted said of the report.
Verdict verdictOf(const VerifyReport& report, bool trustChecked, bool trusted);

// The exit code of a run over several files. A file that does not verify outweighs all else, so a
// forged file cannot hide behind another file's read error or missing signature; then read
// errors, unsigned files, untrusted ones, and last the valid ones.
int combinedExitCode(int soFar, int next);
