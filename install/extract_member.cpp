// One member: stored data is copied in 16,384-byte pieces; deflated data goes through zlib's raw
// inflate, read in 4,096-byte pieces and written a 32,768-byte window at a time.
#include <zlib.h>

#include <cstdio>
#include <memory>

#include "install/payload_reader.h"
#include "platform/files.h"
#include "platform/local_time.h"

#ifdef _WIN32
#include <share.h>
#endif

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
#ifdef _WIN32
    // Nobody else may open the file while it is being written.
    FILE* f = _fsopen(fileName.c_str(), "wb", _SH_DENYRW);
#else
    FILE* f = std::fopen(fileName.c_str(), "wb");
#endif
    // The pieces written are already large; a second buffer would only copy them again.
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);
    return OutputFile(f);
}

bool writeAll(FILE* out, const unsigned char* data, size_t n, uLong& crc) {
    crc = crc32(crc, data, static_cast<uInt>(n));
    return std::fwrite(data, 1, n, out) == n;
}

void showReadError(Extraction& extraction, ui::Icon icon) {
    extraction.showError("Error reading zip file!", "Error", icon);
}

int copyStored(PayloadFile& archive, uint32_t size, FILE* out, uLong& crc, Extraction& extraction) {
    unsigned char piece[kStoredPiece];
    for (uint32_t left = size; left > 0;) {
        size_t n = archive.read(piece, std::min<size_t>(left, sizeof piece));
        if (n == 0) {
            if (archive.failed()) showReadError(extraction, ui::Icon::Error);
            return kExtractFailed;
        }
        extraction.addStoredBytes(n);
        if (!writeAll(out, piece, n, crc)) return kExtractFailed;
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

int inflateMember(PayloadFile& archive, FILE* out, uLong& crc, Extraction& extraction) {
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
            if (!writeAll(out, window, kWindowSize - zs.avail_out, crc)) return kExtractFailed;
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
    OutputFile out = createTarget(fileName);
    if (!out) return kExtractFailed;
    uLong crc = crc32(0L, Z_NULL, 0);
    int result;
    if (header.method == kMethodStored) {
        result = copyStored(archive, header.compressedSize, out.get(), crc, extraction);
    } else if (header.method == kMethodDeflated) {
        result = inflateMember(archive, out.get(), crc, extraction);
    } else {
        extraction.showError(fileName, "Unknown Compression Method!", ui::Icon::Error);
        return kUnknownMethod;
    }
    if (result != kExtractOk) return result;

    if (std::fclose(out.release()) != 0) return kExtractFailed;
    if (crc != header.crc32) {
        extraction.showError(fileName, "CRC check error!", ui::Icon::Error);
        result = kExtractFailed;
    }
    setLastWriteTime(fileName, header.modDate, header.modTime);
    return result;
}

}  // namespace install
