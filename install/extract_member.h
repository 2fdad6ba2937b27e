// One member from the payload to its file, on whichever thread: it shows nothing and moves no
// bar, but keeps what it read and what it would show, so that the reader can report each member
// in directory order, as if they had been written one by one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "install/extraction_plan.h"
#include "install/payload_file.h"
#include "ui/ui.h"

namespace install {

// What extracting one member did.
struct MemberOutcome {
    int result = kExtractOk;
    bool created = false;  // its file was created (and may hold part of it)
    // The pieces read from the payload, in order, as (size, how many in a row): the bar moves by
    // them.
    std::vector<std::pair<uint32_t, uint32_t>> reads;
    bool hasMessage = false;
    ui::Message message;

    void read(uint32_t n) {
        if (!reads.empty() && reads.back().first == n) {
            ++reads.back().second;
        } else {
            reads.emplace_back(n, 1);
        }
    }
};

// The buffers and the inflater one thread uses for member after member, made when the first
// member needs them: about 360 KiB (a 64 KiB input block, a 256 KiB output block, zlib's state
// and 32 KiB window).
class MemberScratch {
  public:
    MemberScratch();
    ~MemberScratch();
    MemberScratch(const MemberScratch&) = delete;
    MemberScratch& operator=(const MemberScratch&) = delete;

    struct Parts;
    Parts& parts();

  private:
    std::unique_ptr<Parts> parts_;
};

// Writes member to its file (replacing it, never through a link), stopping at its declared size,
// checks its size and CRC-32 and sets its last-write time. archive is a handle of the calling
// thread's own. When stop turns true the member is left where it stands, its result then
// kExtractFailed. The result: kExtractOk, kUnknownMethod, kExtractFailed or kOutOfMemory.
void ExtractMember(PayloadFile& archive, const PlannedMember& member, MemberScratch& scratch,
                   MemberOutcome& outcome, const std::atomic<bool>* stop = nullptr);

}  // namespace install
