// The MD5 digest of a file as it is signed: every byte, or the text folded the way text signatures
// fold it, with progress reports and a cooperative abort.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "crypto/md5.h"
#include "trailer/text_fold.h"

// Called with (bytes done, total bytes) as the digest runs. The windowed signer dispatches its
// pending window messages here, which is how an abort request arrives.
using DigestProgress = std::function<void(int64_t done, int64_t total)>;

// Cleared when a digest starts and polled after each progress report; the windowed signer sets it
// to 1 when the user confirms an abort. The console signer never sets it.
extern std::atomic<int> signAbortRequested;

// Results of fileDigest besides the byte count.
inline constexpr int64_t kDigestCannotOpen = -1;
inline constexpr int64_t kDigestReadError = -2;
inline constexpr int64_t kDigestSeekEndFailed = -19;
inline constexpr int64_t kDigestTellFailed = -20;
inline constexpr int64_t kDigestSeekBackFailed = -21;
inline constexpr int64_t kDigestTellBackFailed = -22;
inline constexpr int64_t kDigestAborted = -100;

// The digest state of a file's leading bytes, taken while the caller writes them (a copy it
// makes), so that fileDigest need not read them again. Gives the same digest as reading them.
class DigestPrefix {
  public:
    explicit DigestPrefix(bool textMode);
    void add(const uint8_t* bytes, size_t count);
    // Adds text that the caller folded (foldText, starting from foldContinues()), standing for
    // inputCount bytes of the file; foldContinuesAfter is what foldText left in its state. Lets
    // a copying thread fold while this one digests.
    void addFolded(const uint8_t* folded, size_t foldedCount, size_t inputCount,
                   bool foldContinuesAfter);
    // The fold state at the end of what was added: whether the last byte was printable.
    bool foldContinues() const { return !state_.inRun; }
    int64_t bytes() const { return bytes_; }
    bool textMode() const { return textMode_; }
    // The digest of the bytes added so far, as fileDigest gives it for a file of just them.
    void finish(uint8_t digest16[16]) const;

    // Text goes to the digest in pieces of this many folded bytes, binary files in pieces of this
    // many bytes.
    static constexpr size_t kPiece = 2000;

    // Folding state shared with fileDigest; the folding stores whole vectors past its end.
    struct State {
        Md5Context md5;
        uint8_t folded[kPiece + kFoldSlack];
        size_t used = 0;
        bool inRun = false;
    };
    const State& state() const { return state_; }

  private:
    bool textMode_;
    int64_t bytes_ = 0;
    State state_;
};

// The bytes that text folding does not protect besides blanks and line ends: controls other than
// tab, CR and LF, DEL, and everything above 0x7E ("ë" may become "é" unnoticed).
int64_t unprotectedTextBytes(const uint8_t* bytes, size_t count);

// MD5 of the file in its current state. Binary mode feeds it in pieces of up to 2000 bytes; text
// mode passes bytes 0x21 to 0x7E, turns each run of other bytes into one space and ends with a
// space. Returns the number of bytes read, or one of the negative results above. With a prefix
// (of the same mode) the file is read from the prefix's end on; progress counts the whole file.
int64_t fileDigest(const std::string& path, uint8_t digest16[16], bool textMode,
                   const DigestProgress& progress = {}, const DigestPrefix* prefix = nullptr);
