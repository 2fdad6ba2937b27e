// testkit verify: reads the last signature trailer of a file back and checks its signature.
#include <cstdio>
#include <string>

#include "keystore/signature_id.h"
#include "keystore/time_text.h"
#include "tests/tools/testkit/testkit.h"
#include "tests/trailer/trailer_reader.h"

namespace {

int verify(const testkit::Args& args) {
    const std::string path = args.at(0, "signed file");
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) testkit::fail("cannot open " + path);
    std::string file;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) file.append(buffer, n);
    std::fclose(f);

    testtrailer::ReadTrailer t;
    std::string problem = testtrailer::parseTrailer(file, t);
    if (problem.empty()) problem = testtrailer::checkTrailer(file, t);
    if (problem.empty() && t.sigBlock != 'T' &&
        t.counts[2] != t.certificateBytes.size() + (t.scRow ? 12 : 0)) {
        problem = "byte count " + std::to_string(t.counts[2]) + " does not match the certificate";
    }
    if (!problem.empty()) {
        std::printf("FAILED: %s\n", problem.c_str());
        return 1;
    }
    char id[kSignatureIdLength + 1];
    const int32_t validity[2] = {t.validFrom, t.validTo};
    signatureIdOf(t.modulus, validity, id);
    std::printf("file: %s\n", t.fileName.c_str());
    std::printf("header:");
    for (uint32_t w : t.header) std::printf(" %08lX", static_cast<unsigned long>(w));
    std::printf("\ncertblock: %c\nsigblock: %c\n", t.certBlock, t.sigBlock);
    std::printf("sc-row: %s\ncertificate-bytes: %zu\n", t.scRow ? "yes" : "no",
                t.certificateBytes.size());
    std::printf("signature: %s\n", id);
    std::printf("timestamp: %lu %s\n", static_cast<unsigned long>(t.timeStamp),
                formatUtcTime(static_cast<int32_t>(t.timeStamp)).c_str());
    std::printf("serial: %lu\n", static_cast<unsigned long>(t.serialNumber));
    std::printf("verified\n");
    return 0;
}

}  // namespace

TESTKIT_COMMAND("verify",
                "verify FILE: checks the last signature trailer of a file and prints its file "
                "name, CertBlock and SigBlock letters, signature ID, time stamp and serial number",
                verify);
