// One member: stored data is taken in pieces of 16,384 bytes, deflated data goes through zlib's raw
// inflate in pieces of 4,096 and comes out a 32,768-byte window at a time, as the bar and the
// checks of the declared size count them; underneath, the payload is read and the file
// written in larger blocks, so that a member costs a few system calls rather than one per piece.
#include "install/extract_member.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/files.h"

namespace install {

namespace {

constexpr size_t kStoredPiece = 16384;
constexpr size_t kDeflatedPiece = 4096;
constexpr size_t kInputBlock = 64u << 10;  // a multiple of both pieces
constexpr size_t kWindow = 32768;
constexpr size_t kOutputBlock = 256u << 10;  // a multiple of the window and the stored piece

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using OutputFile = std::unique_ptr<FILE, FileCloser>;

OutputFile createTarget(const std::string& fileName) {
    // Never through a link planted under the member's name; nobody else may open the file while it
    // is being written.
    FILE* f = platform::createFileWithoutLinks(fileName);
    // The blocks written are already large; a second buffer would only copy them again.
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);
    return OutputFile(f);
}

// The member's data from the payload, handed out in the pieces asked for, read underneath in
// blocks of up to kInputBlock: as much as the member's compressed size says is left, rounded up to
// whole pieces, so that a small member takes one read and no byte is read that the pieces would
// not have read.
class MemberInput {
  public:
    MemberInput(PayloadFile& archive, std::vector<uint8_t>& buffer, uint64_t start,
                uint64_t compressedSize, size_t piece)
        : archive_(archive),
          buffer_(buffer),
          position_(start),
          expected_(compressedSize),
          piece_(piece) {}

    // Up to n (at most kInputBlock) bytes: fewer only where the payload ends or a read failed, as
    // one read of n bytes would give.
    size_t next(size_t n, const uint8_t*& data) {
        if (end_ - begin_ < n && !ended_) fill(n);
        size_t take = std::min(n, end_ - begin_);
        data = buffer_.data() + begin_;
        begin_ += take;
        return take;
    }
    bool failed() const { return archive_.failed(); }

  private:
    void fill(size_t n) {
        size_t kept = end_ - begin_;
        if (kept > 0 && begin_ > 0) std::memmove(buffer_.data(), buffer_.data() + begin_, kept);
        begin_ = 0;
        end_ = kept;
        uint64_t wanted = (std::max<uint64_t>(expected_, 1) + piece_ - 1) / piece_ * piece_;
        size_t want = static_cast<size_t>(
            std::max<uint64_t>(n - kept, std::min<uint64_t>(wanted, buffer_.size() - kept)));
        if (!seeked_ && !archive_.seek(position_)) {
            ended_ = true;
            return;
        }
        seeked_ = true;
        size_t got = archive_.read(buffer_.data() + kept, want);
        end_ += got;
        position_ += got;
        expected_ -= std::min<uint64_t>(expected_, got);
        if (got < want) ended_ = true;  // the payload's end, or a failed read
    }

    PayloadFile& archive_;
    std::vector<uint8_t>& buffer_;
    uint64_t position_;  // in the payload, of the buffer's end
    uint64_t expected_;  // compressed bytes not yet read
    size_t piece_;
    size_t begin_ = 0, end_ = 0;
    bool seeked_ = false;
    bool ended_ = false;
};

// The member's output, gathered into blocks and never beyond its declared size.
class MemberOutput {
  public:
    MemberOutput(FILE* file, std::vector<uint8_t>& buffer, uint32_t declared)
        : file_(file), buffer_(buffer), declared_(declared) {}

    uint8_t* space() { return buffer_.data() + filled_; }
    size_t room() const { return buffer_.size() - filled_; }
    // Takes n bytes placed at space(). False when they would pass the declared size (nothing of
    // them is written then) or a write failed.
    bool add(size_t n) {
        if (written_ + n > declared_) {
            tooLong_ = true;
            return false;
        }
        crc_ = crc32(crc_, space(), static_cast<uInt>(n));
        written_ += n;
        filled_ += n;
        return filled_ < buffer_.size() || flush();
    }
    bool put(const uint8_t* data, size_t n) {
        while (n > 0) {
            size_t part = std::min(n, room());
            std::memcpy(space(), data, part);
            if (!add(part)) return false;
            data += part;
            n -= part;
        }
        return true;
    }
    bool flush() {
        bool ok = filled_ == 0 || std::fwrite(buffer_.data(), 1, filled_, file_) == filled_;
        filled_ = 0;
        return ok;
    }
    bool tooLong() const { return tooLong_; }
    uint64_t written() const { return written_; }
    uLong crc() const { return crc_; }

  private:
    FILE* file_;
    std::vector<uint8_t>& buffer_;
    uint32_t declared_;
    size_t filled_ = 0;
    uint64_t written_ = 0;
    bool tooLong_ = false;
    uLong crc_ = crc32(0L, Z_NULL, 0);
};

bool stopped(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

void show(MemberOutcome& outcome, const std::string& text, const std::string& title,
          ui::Icon icon) {
    outcome.hasMessage = true;
    outcome.message = ui::message(text, title, icon);
}

void showReadError(MemberOutcome& outcome, ui::Icon icon) {
    show(outcome, "Error reading zip file!", "Error", icon);
}

int copyStored(MemberInput& input, uint32_t size, MemberOutput& out, MemberOutcome& outcome,
               const std::atomic<bool>* stop) {
    for (uint32_t left = size; left > 0;) {
        const uint8_t* piece = nullptr;
        size_t n = input.next(std::min<size_t>(left, kStoredPiece), piece);
        if (n == 0) {
            if (input.failed()) showReadError(outcome, ui::Icon::Error);
            return kExtractFailed;
        }
        outcome.read(static_cast<uint32_t>(n));
        if (!out.put(piece, n) || stopped(stop)) return kExtractFailed;
        left -= static_cast<uint32_t>(n);
    }
    return out.flush() ? kExtractOk : kExtractFailed;
}

}  // namespace

struct MemberScratch::Parts {
    std::vector<uint8_t> input = std::vector<uint8_t>(kInputBlock);
    std::vector<uint8_t> output = std::vector<uint8_t>(kOutputBlock);
    z_stream stream{};
    bool inflaterReady = false;

    ~Parts() {
        if (inflaterReady) inflateEnd(&stream);
    }
    // A raw inflater for the next member: made once, then reset.
    int inflater() {
        if (inflaterReady) return inflateReset(&stream) == Z_OK ? kExtractOk : kExtractFailed;
        stream = z_stream{};
        int rc = inflateInit2(&stream, -MAX_WBITS);
        inflaterReady = rc == Z_OK;
        if (rc == Z_MEM_ERROR) return kOutOfMemory;
        return inflaterReady ? kExtractOk : kExtractFailed;
    }
};

MemberScratch::MemberScratch() = default;
MemberScratch::~MemberScratch() = default;

MemberScratch::Parts& MemberScratch::parts() {
    if (!parts_) parts_ = std::make_unique<Parts>();
    return *parts_;
}

namespace {

int inflateMember(MemberInput& input, MemberOutput& out, MemberScratch::Parts& parts,
                  MemberOutcome& outcome, const std::atomic<bool>* stop) {
    if (int rc = parts.inflater(); rc != kExtractOk) return rc;
    z_stream& zs = parts.stream;
    zs.avail_in = 0;  // what the last member left over is not this one's
    // The output counts a window at a time, as a decoder writing each filled window would.
    size_t window = 0;  // bytes of the window being filled
    for (;;) {
        if (zs.avail_in == 0) {
            const uint8_t* piece = nullptr;
            size_t n = input.next(kDeflatedPiece, piece);
            if (n == 0) {  // the stream ended early
                if (input.failed()) showReadError(outcome, ui::Icon::None);
                return kExtractFailed;
            }
            outcome.read(static_cast<uint32_t>(n));
            zs.next_in = const_cast<Bytef*>(piece);
            zs.avail_in = static_cast<uInt>(n);
        }
        zs.next_out = out.space() + window;
        zs.avail_out = static_cast<uInt>(kWindow - window);
        int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_MEM_ERROR) return kOutOfMemory;
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return kExtractFailed;
        window = kWindow - zs.avail_out;
        if (window == kWindow || rc == Z_STREAM_END) {
            if (!out.add(window)) return kExtractFailed;
            window = 0;
        }
        if (rc == Z_STREAM_END) return out.flush() ? kExtractOk : kExtractFailed;
        if (stopped(stop)) return kExtractFailed;
    }
}

int extract(PayloadFile& archive, const PlannedMember& member, MemberScratch& scratch,
            MemberOutcome& outcome, const std::atomic<bool>* stop) {
    OutputFile file = createTarget(member.name);
    if (!file) return kExtractFailed;
    outcome.created = true;
    const MemberHeader& header = member.header;
    MemberScratch::Parts& parts = scratch.parts();
    // A member ends at its declared size: more is a damaged archive (or a bomb), not a file.
    MemberOutput out(file.get(), parts.output, header.uncompressedSize);
    int result;
    if (header.method == kMethodStored) {
        MemberInput input(archive, parts.input, member.dataStart, header.compressedSize,
                          kStoredPiece);
        result = copyStored(input, header.compressedSize, out, outcome, stop);
    } else if (header.method == kMethodDeflated) {
        MemberInput input(archive, parts.input, member.dataStart, header.compressedSize,
                          kDeflatedPiece);
        result = inflateMember(input, out, parts, outcome, stop);
    } else {
        show(outcome, member.name, "Unknown Compression Method!", ui::Icon::Error);
        return kUnknownMethod;
    }
    if (out.tooLong()) {
        show(outcome, member.name, "CRC check error!", ui::Icon::Error);
        return kExtractFailed;
    }
    if (result != kExtractOk) return result;

    // Set through the open file, which no later write changes; a date that does not exist leaves
    // the time the file got when it was written.
    if (member.hasTime) platform::setLastWriteTime(file.get(), member.lastWrite);
    if (std::fclose(file.release()) != 0) return kExtractFailed;
    if (out.crc() != header.crc32 || out.written() != header.uncompressedSize) {
        show(outcome, member.name, "CRC check error!", ui::Icon::Error);
        return kExtractFailed;
    }
    return kExtractOk;
}

}  // namespace

void ExtractMember(PayloadFile& archive, const PlannedMember& member, MemberScratch& scratch,
                   MemberOutcome& outcome, const std::atomic<bool>* stop) {
    outcome = MemberOutcome{};
    try {
        outcome.result = extract(archive, member, scratch, outcome, stop);
    } catch (const std::bad_alloc&) {
        outcome.result = kOutOfMemory;
    }
}

}  // namespace install
