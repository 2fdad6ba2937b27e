// One member: stored data is copied in 16,384-byte pieces; deflated data goes through zlib's raw
// inflate, read in 4,096-byte pieces and written a 32,768-byte window at a time.
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "install/member_prefetch.h"
#include "install/payload_reader.h"
#include "platform/files.h"
#include "platform/local_time.h"

namespace install {

namespace {

constexpr size_t kStoredPiece = 16384;
constexpr size_t kDeflatedPiece = 4096;
constexpr size_t kWindowSize = 32768;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using OutputFile = std::unique_ptr<FILE, FileCloser>;

OutputFile createTarget(const std::string& fileName) {
    // Never through a link planted under the member's name; nobody else may open the file while it
    // is being written.
    FILE* f = platform::createFileWithoutLinks(fileName);
    // The pieces written are already large; a second buffer would only copy them again.
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);
    return OutputFile(f);
}

bool writeAll(FILE* out, const unsigned char* data, size_t n, uLong& crc) {
    crc = crc32(crc, data, static_cast<uInt>(n));
    return std::fwrite(data, 1, n, out) == n;
}

// The member's output so far, never beyond its declared size: into its file, or to the sink of a
// decoder working ahead of the member's turn.
struct Output {
    FILE* file;
    uint32_t declared;
    DecodeSink* sink = nullptr;
    uint64_t written = 0;
    bool tooLong = false;
    uLong crc = crc32(0L, Z_NULL, 0);

    bool write(const unsigned char* data, size_t n) {
        if (written + n > declared) {
            tooLong = true;
            return false;
        }
        written += n;
        if (sink == nullptr) return writeAll(file, data, n, crc);
        crc = crc32(crc, data, static_cast<uInt>(n));
        return sink->bytes(data, n);
    }
};

// Stands in for the extraction while a member is decoded ahead of its turn: passes the reads on
// for the progress bar, and notes that something would have been shown (the member is then done
// again in its turn, with its messages).
struct ReadLog {
    DecodeSink& sink;
    bool failed = false;
    void showError(const std::string&, const std::string&, ui::Icon) { failed = true; }
    void addStoredBytes(uint64_t n) { sink.read(static_cast<uint32_t>(n)); }
    void startDeflatedMember() {}
    void addDeflatedBytes(uint64_t n) { sink.read(static_cast<uint32_t>(n)); }
};

template <class Progress>
void showReadError(Progress& extraction, ui::Icon icon) {
    extraction.showError("Error reading zip file!", "Error", icon);
}

template <class Progress>
int copyStored(PayloadFile& archive, uint32_t size, Output& out, Progress& extraction) {
    unsigned char piece[kStoredPiece];
    for (uint32_t left = size; left > 0;) {
        size_t n = archive.read(piece, std::min<size_t>(left, sizeof piece));
        if (n == 0) {
            if (archive.failed()) showReadError(extraction, ui::Icon::Error);
            return kExtractFailed;
        }
        extraction.addStoredBytes(n);
        if (!out.write(piece, n)) return kExtractFailed;
        left -= static_cast<uint32_t>(n);
    }
    return kExtractOk;
}

class Inflater {
  public:
    int init() {
        int rc = inflateInit2(&stream_, -MAX_WBITS);
        ready_ = rc == Z_OK;
        if (rc == Z_MEM_ERROR) return kOutOfMemory;
        return ready_ ? kExtractOk : kExtractFailed;
    }
    ~Inflater() {
        if (ready_) inflateEnd(&stream_);
    }
    z_stream& stream() { return stream_; }

  private:
    z_stream stream_{};
    bool ready_ = false;
};

template <class Progress>
int inflateMember(PayloadFile& archive, Output& out, Progress& extraction) {
    unsigned char input[kDeflatedPiece];
    unsigned char window[kWindowSize];
    Inflater inflater;
    if (int rc = inflater.init(); rc != kExtractOk) return rc;
    z_stream& zs = inflater.stream();
    extraction.startDeflatedMember();
    zs.next_out = window;
    zs.avail_out = kWindowSize;
    for (;;) {
        if (zs.avail_in == 0) {
            size_t n = archive.read(input, sizeof input);
            if (n == 0) {  // the stream ended early
                if (archive.failed()) showReadError(extraction, ui::Icon::None);
                return kExtractFailed;
            }
            extraction.addDeflatedBytes(n);
            zs.next_in = input;
            zs.avail_in = static_cast<uInt>(n);
        }
        int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_MEM_ERROR) return kOutOfMemory;
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return kExtractFailed;
        if (zs.avail_out == 0 || rc == Z_STREAM_END) {
            if (!out.write(window, kWindowSize - zs.avail_out)) return kExtractFailed;
            zs.next_out = window;
            zs.avail_out = kWindowSize;
        }
        if (rc == Z_STREAM_END) return kExtractOk;
    }
}

// The header's MS-DOS date and time are local time; a date that does not exist leaves the time
// the file got when it was written.
void setLastWriteTime(const std::string& fileName, uint16_t dosDate, uint16_t dosTime) {
    platform::LocalTime local;
    local.year = 1980 + (dosDate >> 9);
    local.month = (dosDate >> 5) & 0x0F;
    local.day = dosDate & 0x1F;
    local.hour = dosTime >> 11;
    local.minute = (dosTime >> 5) & 0x3F;
    local.second = (dosTime & 0x1F) * 2;
    uint64_t fileTime = 0;
    platform::FileTimes times;
    if (!platform::fileTimeFromLocalTime(local, fileTime) ||
        !platform::getFileTimes(fileName, times)) {
        return;
    }
    times.lastWrite = fileTime;
    platform::setFileTimes(fileName, times);
}

}  // namespace

int ExtractMember(PayloadFile& archive, const MemberHeader& header, const std::string& fileName,
                  Extraction& extraction) {
    OutputFile file = createTarget(fileName);
    if (!file) return kExtractFailed;
    // A member ends at its declared size: more is a damaged archive (or a bomb), not a file.
    Output out{file.get(), header.uncompressedSize};
    int result;
    if (header.method == kMethodStored) {
        result = copyStored(archive, header.compressedSize, out, extraction);
    } else if (header.method == kMethodDeflated) {
        result = inflateMember(archive, out, extraction);
    } else {
        extraction.showError(fileName, "Unknown Compression Method!", ui::Icon::Error);
        return kUnknownMethod;
    }
    if (out.tooLong) {
        extraction.showError(fileName, "CRC check error!", ui::Icon::Error);
        return kExtractFailed;
    }
    if (result != kExtractOk) return result;

    if (std::fclose(file.release()) != 0) return kExtractFailed;
    if (out.crc != header.crc32 || out.written != header.uncompressedSize) {
        extraction.showError(fileName, "CRC check error!", ui::Icon::Error);
        result = kExtractFailed;
    }
    setLastWriteTime(fileName, header.modDate, header.modTime);
    return result;
}

bool decodeAhead(PayloadFile& archive, const MemberHeader& header, DecodeSink& sink) {
    ReadLog log{sink};
    Output out{nullptr, header.uncompressedSize, &sink};
    int result = kExtractFailed;
    if (header.method == kMethodStored) {
        result = copyStored(archive, header.compressedSize, out, log);
    } else if (header.method == kMethodDeflated) {
        result = inflateMember(archive, out, log);
    }
    return result == kExtractOk && !log.failed && !out.tooLong && out.crc == header.crc32 &&
           out.written == header.uncompressedSize;
}

int writeDecodedMember(const MemberHeader& header, const std::string& fileName,
                       Extraction& extraction, const std::function<DecodedPiece()>& next) {
    OutputFile file = createTarget(fileName);
    if (!file) return kExtractFailed;
    if (header.method == kMethodDeflated) extraction.startDeflatedMember();
    bool writable = true;
    for (;;) {
        DecodedPiece piece = next();
        for (uint32_t n : piece.reads) {
            if (header.method == kMethodStored) {
                extraction.addStoredBytes(n);
            } else {
                extraction.addDeflatedBytes(n);
            }
        }
        const std::vector<uint8_t>& bytes = piece.bytes;
        if (writable && !bytes.empty() &&
            std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
            writable = false;
        }
        if (piece.last) {
            if (!piece.decoded) return kNotDecoded;
            break;
        }
    }
    if (std::fclose(file.release()) != 0 || !writable) return kExtractFailed;
    setLastWriteTime(fileName, header.modDate, header.modTime);
    return kExtractOk;
}

}  // namespace install
