// Members decoded ahead of their turn. While the reader writes one member, worker threads decode
// the next ones, each from a handle of its own on the payload, in pieces; the reader writes the
// pieces in directory order, so the files, the script lines and the messages come as they would
// one by one. Only a member that decodes cleanly counts: any other is done again in its turn, as
// if it had never been looked at, and shows its messages then.
//
// Memory stays bounded: the pieces decoded but not yet written hold at most kPrefetchBudget
// bytes (the member the reader is writing may go one piece beyond it), plus each worker's piece
// in the making.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "install/payload_file.h"
#include "install/payload_reader.h"

namespace install {

inline constexpr size_t kPrefetchPiece = 256u << 10;
inline constexpr uint64_t kPrefetchBudget = 16u << 20;
// writeDecodedMember: the decoder did not finish cleanly; the member is to be done again.
inline constexpr int kNotDecoded = -1;

struct DecodedPiece {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> reads;  // the pieces read from the payload, for the progress bar
    bool last = false;
    bool decoded = false;  // with the last: the member came out whole, of its size and CRC-32
};

// Receives a member's bytes and the reads made for them as they are decoded.
class DecodeSink {
  public:
    virtual bool bytes(const uint8_t* data, size_t n) = 0;  // false stops the decoding
    virtual void read(uint32_t n) = 0;
    virtual ~DecodeSink() = default;
};

// Decodes the member whose data starts at the archive's position, reading it exactly as
// ExtractMember does, into sink. Shows nothing. True when it came out whole, of its declared size
// and CRC-32.
bool decodeAhead(PayloadFile& archive, const MemberHeader& header, DecodeSink& sink);

// Writes a member decoded elsewhere to fileName as ExtractMember would (never through a link,
// with its time), its pieces as next hands them over, moving the progress bar by the same reads.
// Returns kExtractOk, kExtractFailed, or kNotDecoded.
int writeDecodedMember(const MemberHeader& header, const std::string& fileName,
                       Extraction& extraction, const std::function<DecodedPiece()>& next);

class MemberPrefetch {
  public:
    struct Job {
        uint64_t dataStart = 0;
        MemberHeader header;
    };

    // Starts workers threads (none for 0) on the jobs, taken in order.
    MemberPrefetch(const std::string& payloadPath, std::vector<Job> jobs, unsigned workers);
    ~MemberPrefetch();
    MemberPrefetch(const MemberPrefetch&) = delete;
    MemberPrefetch& operator=(const MemberPrefetch&) = delete;

    bool active() const { return !workers_.empty(); }
    // Writes job i to fileName as writeDecodedMember does; the jobs are written in order.
    int write(size_t i, const std::string& fileName, Extraction& extraction);

  private:
    struct State {
        std::deque<DecodedPiece> pieces;
    };
    class Sink;
    bool stopped();
    void work();
    void push(size_t i, DecodedPiece piece);
    DecodedPiece next(size_t i);

    std::string payloadPath_;
    std::vector<Job> jobs_;
    std::vector<State> states_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t next_ = 0;     // the next job a worker takes
    size_t current_ = 0;  // the job being written
    uint64_t inFlight_ = 0;
    bool stopped_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace install
