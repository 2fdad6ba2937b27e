#include "verify/cli/verdict.h"

#include "verify/cli/verify_options.h"
#include "verify/trusted_list.h"

FileVerdict judgeFile(const std::string& file, VerifyReport report,
                      const std::vector<std::string>* trusted) {
    FileVerdict v;
    v.file = file;
    v.report = std::move(report);
    switch (v.report.status) {
        case VerifyStatus::Valid:
            v.exitCode = kExitValid;
            v.result = "valid";
            if (trusted != nullptr) {
                v.trustChecked = true;
                v.trusted = signatureTrusted(v.report, *trusted);
                if (!v.trusted) {
                    v.exitCode = kExitUntrusted;
                    v.result = "untrusted";
                }
            }
            break;
        case VerifyStatus::Invalid:
            v.exitCode = kExitInvalid;
            v.result = "invalid";
            break;
        case VerifyStatus::Unsigned:
            v.exitCode = kExitUnsigned;
            v.result = "unsigned";
            break;
        case VerifyStatus::ReadError:
            v.exitCode = kExitError;
            v.result = "error";
            break;
    }
    return v;
}
