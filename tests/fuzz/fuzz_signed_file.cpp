// Signed files as recipients receive them: any bytes at all, most of them with a trailer-like end.
// The verifier must give one of its results with a reason, and call nothing valid that it did not
// recover and match; its reports for people and programs must carry no control byte from the file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "verify/cli/file_verdict.h"
#include "verify/cli/json_report.h"
#include "verify/cli/text_report.h"
#include "verify/signed_file_check.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryByteSource source(std::string_view(reinterpret_cast<const char*>(data), size));
    const VerifyReport r = verifySignedSource(source, 1500000000);
    switch (r.status) {
        case VerifyStatus::Valid:
            require(r.trailerRead && r.signatureVerified && r.reason.empty());
            require(r.layout.signedEnd > 0 && static_cast<size_t>(r.layout.signedEnd) <= size);
            require(r.layout.certBlock != 'C' || !r.notaries.empty());
            break;
        case VerifyStatus::Invalid:
        case VerifyStatus::Unsigned: require(!r.reason.empty()); break;
        case VerifyStatus::ReadError: __builtin_trap();  // memory never fails to read
    }
    for (size_t i = 0; i < r.notaries.size(); ++i) {
        require(r.notaryNotes.size() == r.notaries.size());
        require(r.notaryCounts(i) == r.notaryNotes[i].empty());
    }
    const TrustedList trusted{{"0000-0000-00000--0000-0000-00000"}, {}, {}};
    const FileVerdict verdict = judgeFile("f", r, size % 2 == 0 ? &trusted : nullptr);
    for (const std::string& text : {textReport(verdict), jsonReport(verdict)}) {
        for (size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            require(c >= 0x20 || c == '\n');
            require(c != 0x7F);
            require(!(c == 0xC2 && i + 1 < text.size() &&
                      static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                      static_cast<unsigned char>(text[i + 1]) < 0xA0));
        }
    }
    return 0;
}
