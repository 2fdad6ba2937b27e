// Certificate files as they arrive by mail or disk: every block the reader finds is checked for the
// shape the reader promises, then parsed and checked; a usable one has its statement expanded.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "certs/certificate_block.h"
#include "certs/notary_certificate.h"

namespace {

// Traps instead of using assert, so the checks still hold in a build with NDEBUG.
void require(bool condition) {
    if (!condition) __builtin_trap();
}

// A closed list: a result code added to the parser traps here until it is listed too.
bool knownParseResult(int r) {
    switch (r) {
        case 0:
        case 1:
        case 2:
        case 101:
        case -1:
        case -2:
        case -5:
        case -10:
        case -11:
        case -12: return true;
        default: return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (stream == nullptr) return 0;
    std::string block;
    // The cap bounds the work on an input made of a great many small blocks.
    for (int blocks = 0; blocks < 64; ++blocks) {
        int read = readCertificateBlock(stream, block);
        require(read == kBlockRead || read == kBlockNoMore || read == kBlockReadError ||
                read == kBlockCutOff || read == kBlockTooLong);
        if (read != kBlockRead) break;
        require(block.size() < kCertificateBufferSize);
        require(startsWith(block, kCertificateStartMarker));
        require(block.size() >= 2 && block.compare(block.size() - 2, 2, "\r\n") == 0);
        // Each line feed must follow a carriage return; a carriage return on its own passes.
        for (size_t i = 0; i < block.size(); ++i) {
            if (block[i] == '\n') require(i > 0 && block[i - 1] == '\r');
        }
        // The final line break sits at size - 2, so a search from size - 3 finds the break before
        // the last line. In "A\r\nB\r\n", 6 bytes, it starts at 3, finds 1, and the last line
        // begins at 3. With no earlier break the whole block is the last line.
        size_t lastLine = block.rfind("\r\n", block.size() - 3);
        require(startsWith(
            std::string_view(block).substr(lastLine == std::string::npos ? 0 : lastLine + 2),
            kCertificateEndMarker));
        NotaryCertificate record;
        int parsed = parseCertificate(block, record, 1500000000);
        require(knownParseResult(parsed));
        if (certificateUsable(parsed)) {
            require(record.keyId.size() == 32 && record.notaryId.size() == 32);
            require(expandCertificateStatement(record).size() < kCertificateBufferSize);
        }
    }
    std::fclose(stream);
    return 0;
}
