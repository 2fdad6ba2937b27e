// testkit cert-issue / cert-check: certificate blocks as a digital notary issues them, and a report
// of what the programs' reader and checker make of a certificate file.
#include <cstdio>
#include <string>

#include "certs/certificate_block.h"
#include "certs/notary_certificate.h"
#include "keystore/signature_id.h"
#include "keystore/key_file.h"
#include "platform/time_text.h"
#include "tests/certs/certificate_issuer.h"
#include "tests/tools/testkit/key_access.h"
#include "tests/tools/testkit/testkit.h"

namespace {

// Gives the file's bytes unchanged, since binary mode leaves line ends alone. Each piece is
// appended by its count n, because after a short read the rest of the buffer holds older bytes.
std::string readWholeFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) testkit::fail("cannot open " + path);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}

// Unlocks the notary's key with --pass but reads only the public part of the subject's key file,
// so the subject's pass phrase is not needed. The request gathers the modulus, dates and texts,
// and testcerts::issueCertificate() turns them into the signed block in one step.
int issue(const testkit::Args& args) {
    const std::string notaryPath = args.at(0, "notary key file");
    const std::string subjectPath = args.at(1, "subject key file");
    SignatureKey notary = testkit::unlockKeyFile(notaryPath, args.get("pass"));

    testcerts::CertificateRequest request;
    FILE* f = std::fopen(subjectPath.c_str(), "rb");
    if (!f) testkit::fail("cannot open " + subjectPath);
    int32_t validity[2] = {};
    int rc = readPublicKeyPart(f, request.subjectModulus, validity);
    // Closed before rc is looked at, so the failing path leaves no open file either.
    std::fclose(f);
    if (rc != 0) testkit::fail("cannot read the public key of " + subjectPath);
    request.subjectValidFrom = validity[0];
    request.subjectValidTo = validity[1];
    // The certificate covers the subject key's own validity unless told otherwise: with key dates
    // 1000 and 2000 and --cert-to 1500 it runs from 1000 to 1500.
    request.certValidFrom = static_cast<int32_t>(args.getNumber("cert-from", validity[0]));
    request.certValidTo = static_cast<int32_t>(args.getNumber("cert-to", validity[1]));
    request.issuedTo = args.get("to");
    request.issuedBy = args.get("by");
    request.statement = readWholeFile(args.get("statement"));
    request.serialNumber = static_cast<uint32_t>(args.getNumber("serial"));
    request.issueDate = static_cast<int32_t>(args.getNumber("date"));
    request.version = static_cast<int>(args.getNumber("version", 1));
    std::string block = testcerts::issueCertificate(request, notary);
    // Wiped before the result is examined, so the unlocked key is gone after a refusal too.
    wipeSignatureKey(notary);
    if (block.empty()) testkit::fail("the notary key refused to sign");
    if (args.has("out")) {
        FILE* out = std::fopen(args.get("out").c_str(), "wb");
        if (!out) testkit::fail("cannot create " + args.get("out"));
        bool ok = std::fwrite(block.data(), 1, block.size(), out) == block.size();
        // fclose() stands first so that it runs even after a short write. It also flushes, so its
        // failure can mean that bytes fwrite() accepted never reached the file.
        if (std::fclose(out) != 0 || !ok) testkit::fail("cannot write " + args.get("out"));
    } else {
        std::fwrite(block.data(), 1, block.size(), stdout);
    }
    return 0;
}

void printWords(const char* name, const uint32_t* words) {
    std::printf("  %s:", name);
    // The array passed in must hold 32 words. Leading zeros are kept, so 0x1A prints as 0000001A.
    for (int i = 0; i < 32; ++i) std::printf(" %08lX", static_cast<unsigned long>(words[i]));
    std::printf("\n");
}

// Prints the record as it stands, whatever the parse result, so a block that is not usable can
// still be inspected.
void printRecord(const NotaryCertificate& c) {
    std::printf("  version: %ld\n", static_cast<long>(c.version));
    std::printf("  issuedBy: [%s]\n  issuedTo: [%s]\n", c.issuedBy.c_str(), c.issuedTo.c_str());
    std::printf("  keyId: %s\n  notaryId: %s\n", c.keyId.c_str(), c.notaryId.c_str());
    std::printf("  serialNumber: %lu\n", static_cast<unsigned long>(c.serialNumber));
    std::printf("  issueDate: %ld %s\n", static_cast<long>(c.issueDate),
                formatUtcTime(c.issueDate).c_str());
    std::printf("  keyValidity: %ld %ld\n", static_cast<long>(c.keyValidFrom),
                static_cast<long>(c.keyValidTo));
    std::printf("  certValidity: %ld %ld\n", static_cast<long>(c.certValidFrom),
                static_cast<long>(c.certValidTo));
    std::printf("  notaryValidity: %ld %ld\n", static_cast<long>(c.notaryValidFrom),
                static_cast<long>(c.notaryValidTo));
    printWords("keyModulus", c.keyModulus);
    printWords("notaryModulus", c.notaryModulus);
    std::printf("  statement: [%s]\n", expandCertificateStatement(c).c_str());
}

// Exit 0 when the file reads as a usable certificate list (every block usable, a clean end).
int check(const testkit::Args& args) {
    const std::string path = args.at(0, "certificate file");
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) testkit::fail("cannot open " + path);
    // Once false it stays false: a good block after a bad one does not make the file usable again.
    bool usable = true;
    int blocks = 0;
    for (;;) {
        std::string block;
        int read = readCertificateBlock(f, block);
        if (read == kBlockNoMore) {
            std::printf("end: %d\n", read);
            break;
        }
        // Counted before the read result is judged, so a block that fails to read still has its
        // number in the report.
        ++blocks;
        std::printf("block %d: read %d", blocks, read);
        // A failed read ends the loop, whereas a block that reads but parses as unusable only
        // marks the file, and the blocks after it are still reported.
        if (read != kBlockRead) {
            std::printf("\n");
            usable = false;
            break;
        }
        NotaryCertificate record;
        int parsed = parseCertificate(block, record);
        std::printf(" parse %d chars %zu\n", parsed, block.size());
        printRecord(record);
        if (!certificateUsable(parsed)) usable = false;
    }
    std::fclose(f);
    // The test of blocks is for a file without any, where usable is still true. Two blocks of
    // which the second is unusable give "blocks: 2 usable: no" and exit code 1.
    std::printf("blocks: %d usable: %s\n", blocks, usable && blocks > 0 ? "yes" : "no");
    return usable && blocks > 0 ? 0 : 1;
}

}  // namespace

TESTKIT_COMMAND(
    "cert-issue",
    "cert-issue NOTARYKEY --pass TEXT SUBJECTKEY --to NAME --by NAME --statement FILE "
    "--serial N --date SECONDS [--cert-from S --cert-to S] [--version 0|1|2] [--out FILE]: "
    "prints (or writes) a certificate block for the subject key signed by the notary key",
    issue);
TESTKIT_COMMAND("cert-check",
                "cert-check FILE: reads every certificate block of a file and prints, per block, "
                "the read and parse results and the record's fields",
                check);
