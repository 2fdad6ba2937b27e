// vaneverify: checks the signature trailers of signed files, as their recipients need.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/system_info.h"
#include "verify/cli/json_report.h"
#include "verify/cli/text_report.h"
#include "verify/cli/verdict.h"
#include "verify/cli/verify_options.h"
#include "verify/signed_file_check.h"
#include "verify/trusted_list.h"

int main(int argc, char** argv) {
    const VerifyOptions options =
        parseVerifyCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
        std::printf("%s", kVerifyUsageText);
        return kExitValid;
    }
    if (!options.problem.empty()) {
        std::fprintf(stderr, "vaneverify: %s\n%s", options.problem.c_str(), kVerifyUsageText);
        return kExitError;
    }
    std::vector<std::string> trusted;
    if (!options.trustedFile.empty()) {
        int badLine = 0;
        const int read = readTrustedList(options.trustedFile, trusted, badLine);
        if (read != kTrustedListRead) {
            if (!options.quiet) {
                std::fprintf(
                    stderr, "vaneverify: %s: %s\n", options.trustedFile.c_str(),
                    read == kTrustedListBadLine
                        ? ("line " + std::to_string(badLine) + " is not a signature ID").c_str()
                        : "cannot be read");
            }
            return kExitError;
        }
    }
    int exitCode = kExitValid;
    for (const std::string& file : options.files) {
        FileVerdict verdict = judgeFile(file, verifySignedFile(file, platform::nowSeconds()),
                                        options.trustedFile.empty() ? nullptr : &trusted);
        exitCode = std::max(exitCode, verdict.exitCode);
        if (options.quiet) continue;
        const std::string text = options.json ? jsonReport(verdict) + "\n" : textReport(verdict);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    return exitCode;
}
