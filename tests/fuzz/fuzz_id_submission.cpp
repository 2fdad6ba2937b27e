// The directory service's reading of a submission: the form body, its encoding, the notarization
// request and the ID entry record, then every check a notary makes. Whatever the input, reading
// ends with a verdict, and what reads as a record is written back the same by the signer's writer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "idserver/id_entry.h"
#include "idserver/id_entry_reader.h"
#include "idservice/submission_check.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    CheckedSubmission checked;
    const CheckOutcome outcome = checkSubmission(body, DirectoryPolicy(), 1700000000, checked);
    require(outcome.status == 200 || outcome.status == 400 || outcome.status == 403);
    require(outcome.status == 200 || !outcome.reason.empty());

    // The record and the encoding on their own, without the signature in the way.
    IdAction action;
    std::string text;
    if (readSubmissionBody(body, action, text) == kBodyOk) {
        std::string encoded;
        if (formEncode(text, encoded) >= 0) {
            std::string again;
            require(formDecode(encoded, again) && again == text);
        }
        IdEntryRecord record;
        if (readIdEntryRecord(text, record)) {
            require(idEntryRecord(record.fields, record.action, record.confirmationCode) == text ||
                    record.action != IdAction::Confirm);
        }
    }
    return 0;
}
