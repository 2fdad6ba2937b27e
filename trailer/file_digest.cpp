/*
 * Feeds MD5 by two routes that give the same digest: DigestPrefix takes bytes from memory as its
 * caller handles them, and fileDigest reads a file, starting where a prefix of the same mode ends.
 * Text on both routes goes through fold, which gathers folded bytes in a State and passes them on
 * in full pieces; the closing blank is added only when the digest is completed. The abort flag is
 * shared by the whole process, cleared by fileDigest before it reads and polled after each
 * progress report.
 */
#include "trailer/file_digest.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "trailer/text_fold.h"

std::atomic<int> signAbortRequested{0};

namespace {

constexpr size_t kDigestPiece = DigestPrefix::kPiece;
// Larger than a piece so that a 1 GiB file costs few system calls.
constexpr size_t kStreamBuffer = 1 << 16;

// Reports progress and tells whether the user asked to stop.
bool reportAndCheckAbort(const DigestProgress& progress, int64_t done, int64_t total) {
    if (progress) progress(done, total);
    return signAbortRequested.load() != 0;
}

// Each time the folded piece is full it goes to the digest, after report(i) for the input byte i
// that filled it; report returning true stops the fold (false is returned).
template <typename Report>
bool fold(DigestPrefix::State& s, const uint8_t* input, size_t n, Report&& report) {
    static const FoldKernel kernel = fastestFoldKernel();
    size_t i = 0;
    while (i < n) {
        // At most one folded byte per input byte, so this many cannot overfill the piece.
        const size_t take = std::min(kDigestPiece - s.used, n - i);
        // inRun is the opposite of the flag foldText takes. It starts false, so a text that begins
        // with line ends still yields one leading blank.
        bool previous = !s.inRun;
        s.used += foldText(kernel, input + i, take, s.folded + s.used, previous);
        s.inRun = !previous;
        i += take;
        // A full piece leaves at once, so used is below the piece size whenever fold returns true,
        // and the closing blank has room.
        if (s.used == kDigestPiece) {
            if (report(i - 1)) return false;
            md5Update(&s.md5, s.folded, s.used);
            s.used = 0;
        }
    }
    return true;
}

int64_t digestBinary(FILE* file, Md5Context& md5, int64_t done, int64_t size,
                     const DigestProgress& progress) {
    uint8_t piece[kDigestPiece];
    for (;;) {
        size_t n = std::fread(piece, 1, sizeof piece, file);
        if (n == 0) break;
        done += static_cast<int64_t>(n);
        if (reportAndCheckAbort(progress, done, size)) return kDigestAborted;
        md5Update(&md5, piece, n);
    }
    return std::ferror(file) ? kDigestReadError : done;
}

int64_t digestText(FILE* file, DigestPrefix::State& s, int64_t done, int64_t size,
                   const DigestProgress& progress) {
    std::vector<uint8_t> input(kStreamBuffer);
    for (;;) {
        size_t n = std::fread(input.data(), 1, input.size(), file);
        if (n == 0) break;
        bool go = fold(s, input.data(), n, [&](size_t i) {
            // i counts within this buffer: in the second one, with done at 65536, a piece filled
            // by byte 99 reports 65636. A last piece that is not full is not reported.
            return reportAndCheckAbort(progress, done + static_cast<int64_t>(i) + 1, size);
        });
        if (!go) return kDigestAborted;
        done += static_cast<int64_t>(n);
    }
    if (std::ferror(file)) return kDigestReadError;
    // A trailing run has already given its blank, so "ab" and "ab\n" both digest as "ab ".
    if (!s.inRun) s.folded[s.used++] = ' ';  // the text always ends with one blank
    md5Update(&s.md5, s.folded, s.used);
    return done;
}

}  // namespace

int64_t unprotectedTextBytes(const uint8_t* bytes, size_t n) {
    return static_cast<int64_t>(countUnprotectedText(fastestFoldKernel(), bytes, n));
}

DigestPrefix::DigestPrefix(bool textMode) : textMode_(textMode) { md5Init(&state_.md5); }

void DigestPrefix::add(const uint8_t* bytes, size_t count) {
    bytes_ += static_cast<int64_t>(count);
    if (textMode_) {
        fold(state_, bytes, count, [](size_t) { return false; });
    } else {
        md5Update(&state_.md5, bytes, count);
    }
}

void DigestPrefix::addFolded(const uint8_t* folded, size_t foldedCount, size_t inputCount,
                             bool foldContinuesAfter) {
    bytes_ += static_cast<int64_t>(inputCount);
    // Bytes that add left waiting come earlier in the text than folded, so they must reach MD5
    // first.
    if (state_.used > 0) {
        md5Update(&state_.md5, state_.folded, state_.used);
        state_.used = 0;
    }
    md5Update(&state_.md5, folded, foldedCount);
    state_.inRun = !foldContinuesAfter;
}

void DigestPrefix::finish(uint8_t digest16[16]) const {
    // Works on a copy, so more bytes can be added afterwards and the closing blank does not stay
    // in the state.
    State s = state_;
    if (textMode_) {
        if (!s.inRun) s.folded[s.used++] = ' ';  // the text always ends with one blank
        md5Update(&s.md5, s.folded, s.used);
    }
    md5Final(digest16, &s.md5);
}

int64_t fileDigest(const std::string& path, uint8_t digest16[16], bool textMode,
                   const DigestProgress& progress, const DigestPrefix* prefix) {
    if (prefix != nullptr && prefix->textMode() != textMode) prefix = nullptr;
    FILE* file = platform::openBinaryStream(path, "rb");
    if (file == nullptr) return kDigestCannotOpen;
    std::setvbuf(file, nullptr, _IOFBF, kStreamBuffer);
    const int64_t start = prefix != nullptr ? prefix->bytes() : 0;
    int64_t result = 0;
    int64_t size = 0;
    // The size is taken at the end of the file. Comparing it with start catches a negative
    // position as well as a file shorter than the prefix.
    if (!platform::seekStream(file, 0, SEEK_END)) {
        result = kDigestSeekEndFailed;
    } else if ((size = platform::tellStream(file)) < start) {
        result = kDigestTellFailed;
    } else if (!platform::seekStream(file, start, SEEK_SET)) {
        result = kDigestSeekBackFailed;
    } else if (platform::tellStream(file) != start) {
        result = kDigestTellBackFailed;
    }
    if (result == 0) {
        signAbortRequested.store(0);
        DigestPrefix::State state;
        if (prefix != nullptr) {
            state = prefix->state();
        } else {
            md5Init(&state.md5);
        }
        result = textMode ? digestText(file, state, start, size, progress)
                          : digestBinary(file, state.md5, start, size, progress);
        // Runs after an abort or a read error too, so digest16 means something only when the
        // result is not negative.
        md5Final(digest16, &state.md5);
    }
    std::fclose(file);
    return result;
}
