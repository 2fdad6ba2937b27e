#include "trailer/file_digest.h"

#include <cstdio>
#include <vector>

#include "crypto/md5.h"

std::atomic<int> signAbortRequested{0};

namespace {

constexpr size_t kDigestPiece = 2000;
// Larger than a piece so that a 1 GiB file costs few system calls.
constexpr size_t kStreamBuffer = 1 << 16;

bool seekTo(FILE* file, int64_t offset, int whence) {
#ifdef _WIN32
    return _fseeki64(file, offset, whence) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), whence) == 0;
#endif
}

int64_t tellOf(FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return static_cast<int64_t>(ftello(file));
#endif
}

// Reports progress and tells whether the user asked to stop.
bool reportAndCheckAbort(const DigestProgress& progress, int64_t done, int64_t total) {
    if (progress) progress(done, total);
    return signAbortRequested.load() != 0;
}

int64_t digestBinary(FILE* file, Md5Context& md5, int64_t size, const DigestProgress& progress) {
    uint8_t piece[kDigestPiece];
    int64_t done = 0;
    for (;;) {
        size_t n = std::fread(piece, 1, sizeof piece, file);
        if (n == 0) break;
        done += static_cast<int64_t>(n);
        if (reportAndCheckAbort(progress, done, size)) return kDigestAborted;
        md5Update(&md5, piece, n);
    }
    return std::ferror(file) ? kDigestReadError : done;
}

// Folding as text signatures do it: each maximal run of bytes outside 0x21..0x7E becomes one
// space, and the text always ends with one.
int64_t digestText(FILE* file, Md5Context& md5, int64_t size, const DigestProgress& progress) {
    static_assert(kStreamBuffer >= kDigestPiece);
    uint8_t folded[kDigestPiece];
    size_t used = 0;
    bool inRun = false;
    int64_t done = 0;
    std::vector<uint8_t> input(kStreamBuffer);
    for (;;) {
        size_t n = std::fread(input.data(), 1, input.size(), file);
        if (n == 0) break;
        for (size_t i = 0; i < n; ++i) {
            uint8_t c = input[i];
            if (c >= 0x21 && c <= 0x7E) {
                folded[used++] = c;
                inRun = false;
            } else if (!inRun) {
                folded[used++] = ' ';
                inRun = true;
            } else {
                continue;
            }
            if (used == sizeof folded) {
                if (reportAndCheckAbort(progress, done + static_cast<int64_t>(i) + 1, size)) {
                    return kDigestAborted;
                }
                md5Update(&md5, folded, used);
                used = 0;
            }
        }
        done += static_cast<int64_t>(n);
    }
    if (std::ferror(file)) return kDigestReadError;
    if (!inRun) folded[used++] = ' ';
    md5Update(&md5, folded, used);
    return done;
}

}  // namespace

int64_t fileDigest(const std::string& path, uint8_t digest16[16], bool textMode,
                   const DigestProgress& progress) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return kDigestCannotOpen;
    std::setvbuf(file, nullptr, _IOFBF, kStreamBuffer);
    int64_t result = 0;
    int64_t size = 0;
    if (!seekTo(file, 0, SEEK_END)) {
        result = kDigestSeekEndFailed;
    } else if ((size = tellOf(file)) < 0) {
        result = kDigestTellFailed;
    } else if (!seekTo(file, 0, SEEK_SET)) {
        result = kDigestSeekBackFailed;
    } else if (tellOf(file) != 0) {
        result = kDigestTellBackFailed;
    }
    if (result == 0) {
        signAbortRequested.store(0);
        Md5Context md5;
        md5Init(&md5);
        result = textMode ? digestText(file, md5, size, progress)
                          : digestBinary(file, md5, size, progress);
        md5Final(digest16, &md5);
    }
    std::fclose(file);
    return result;
}
