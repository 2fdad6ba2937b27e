/*
 * Turns a report into a verdict, with the exit code and result word taken from that verdict's text
 * entry. judgeFile runs first; addLookup may then replace all three.
 */
#include "verify/cli/file_verdict.h"

FileVerdict judgeFile(const std::string& file, VerifyReport report, const TrustedList* trusted) {
    FileVerdict v;
    v.file = file;
    v.report = std::move(report);
    if (v.report.status == VerifyStatus::Valid && trusted != nullptr) {
        v.trustChecked = true;
        v.trusted = signatureTrusted(v.report, *trusted);
    }
    v.verdict = verdictOf(v.report, v.trustChecked, v.trusted);
    v.exitCode = verdictText(v.verdict).exitCode;
    v.result = verdictText(v.verdict).name;
    return v;
}

void addLookup(FileVerdict& v, const LookupResult& lookup, bool required) {
    v.lookedUp = true;
    v.lookup = lookup;
    // This also replaces an untrusted verdict, since the report's status is still Valid then. A
    // signature that is not valid keeps its own verdict.
    if (required && lookup.state == LookupState::Unreachable &&
        v.report.status == VerifyStatus::Valid) {
        v.verdict = Verdict::LookupFailed;
        v.exitCode = verdictText(v.verdict).exitCode;
        v.result = verdictText(v.verdict).name;
    }
}
