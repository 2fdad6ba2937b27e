// Members decoded ahead of their turn. While the reader writes one member, worker threads inflate
// the next ones into memory, each from a handle of its own on the payload; the reader then writes
// them in directory order, so the files, the script lines and the messages come as they would one
// by one. Only a member that decodes cleanly is used: any other is done again in its turn, as if
// it had never been looked at, and shows its messages then.
//
// Memory stays bounded: members larger than kPrefetchLargest are never decoded ahead, and the
// members decoded but not yet written hold at most kPrefetchBudget bytes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "install/payload_file.h"
#include "install/payload_reader.h"

namespace install {

inline constexpr uint32_t kPrefetchLargest = 4u << 20;
inline constexpr uint64_t kPrefetchBudget = 32u << 20;

struct InflatedMember {
    bool decoded = false;         // whole, of its declared size and CRC-32
    std::vector<uint8_t> bytes;   // the member's contents
    std::vector<uint32_t> reads;  // the pieces read from the payload, for the progress bar
};

// Decodes the member whose data starts at the archive's position into memory, reading it exactly
// as ExtractMember does. Shows nothing.
InflatedMember inflateToMemory(PayloadFile& archive, const MemberHeader& header);

// Writes a decoded member to fileName as ExtractMember would have (never through a link, with its
// time) and moves the progress bar by the same reads. Returns kExtractOk or kExtractFailed.
int writeInflatedMember(const InflatedMember& member, const MemberHeader& header,
                        const std::string& fileName, Extraction& extraction);

class MemberPrefetch {
  public:
    struct Job {
        uint64_t dataStart = 0;
        MemberHeader header;
    };

    // Starts workers threads (none for 0) on the jobs, in order.
    MemberPrefetch(const std::string& payloadPath, std::vector<Job> jobs, unsigned workers);
    ~MemberPrefetch();
    MemberPrefetch(const MemberPrefetch&) = delete;
    MemberPrefetch& operator=(const MemberPrefetch&) = delete;

    // Waits for job i and hands over what came of it; without workers, nothing decoded.
    InflatedMember take(size_t i);

  private:
    void work();

    std::string payloadPath_;
    std::vector<Job> jobs_;
    std::vector<InflatedMember> results_;
    std::vector<uint8_t> done_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t next_ = 0;
    uint64_t inFlight_ = 0;
    bool stopped_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace install
