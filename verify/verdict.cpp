/*
 * Turns a verification report into one verdict, and a verdict into its texts, exit code and tone.
 * verdictOf makes the choice, verdictText looks the result up in one table, and combinedExitCode
 * folds the exit codes of several files into one.
 */
#include "verify/verdict.h"

namespace {

// Indexed by the value of Verdict, so the rows must stay in the order of its enumerators; a new
// verdict needs its row at the same position.
const VerdictText kTexts[] = {
    {"valid", "valid", "Valid: the file is unchanged since it was signed", kExitValid,
     VerdictTone::Good},
    {"untrusted", "valid, untrusted", "Valid, but not notarized by a trusted notary",
     kExitUntrusted, VerdictTone::Caution},
    {"invalid", "INVALID", "Damaged or changed: the signature does not match the file",
     kExitInvalid, VerdictTone::Bad},
    {"invalid", "INVALID", "Data after the signature: the file was extended after signing",
     kExitInvalid, VerdictTone::Bad},
    {"invalid", "INVALID", "Revoked: the signature ID was revoked before the file was signed",
     kExitInvalid, VerdictTone::Bad},
    {"unsigned", "not signed", "Not signed: the file carries no signature", kExitUnsigned,
     VerdictTone::Caution},
    {"error", "error", "The file cannot be read", kExitError, VerdictTone::Bad},
    {"error", "valid, but not looked up",
     "Valid, but the directory could not be asked about the signer", kExitError,
     VerdictTone::Caution},
};

// Higher outweighs lower when several files are checked in one run.
int weight(int exitCode) {
    // The exit codes are not numbered by severity: kExitError is 4 but weighs less than
    // kExitInvalid, which is 1.
    switch (exitCode) {
        case kExitInvalid: return 4;
        case kExitError: return 3;
        case kExitUnsigned: return 2;
        case kExitUntrusted: return 1;
        default: return 0;
    }
}

}  // namespace

const VerdictText& verdictText(Verdict verdict) { return kTexts[static_cast<int>(verdict)]; }

// Never gives LookupFailed, since the report does not tell of it; a caller that asks the directory
// has to choose that verdict itself.
Verdict verdictOf(const VerifyReport& report, bool trustChecked, bool trusted) {
    switch (report.status) {
        case VerifyStatus::Valid:
            return trustChecked && !trusted ? Verdict::Untrusted : Verdict::Valid;
        case VerifyStatus::Invalid:
            // Revocation is tested first, so it is the reason shown even when data also follows
            // the signature.
            if (report.revoked) return Verdict::Revoked;
            return report.dataAfterSignature ? Verdict::DataAfterSignature : Verdict::Changed;
        case VerifyStatus::Unsigned: return Verdict::Unsigned;
        case VerifyStatus::ReadError: break;
    }
    return Verdict::ReadError;
}

// On equal weight soFar stays. Codes 4 and then 1 give 1, and so do 1 and then 4, so the order of
// the files does not matter.
int combinedExitCode(int soFar, int next) { return weight(next) > weight(soFar) ? next : soFar; }
