// Certificate blocks as they stand in certificate files and certificate lists: reading one block
// out of a stream of lines, and writing one back.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// A block and the expanded statement each fit a buffer of this many characters (with its zero).
inline constexpr size_t kCertificateBufferSize = 10000;

inline constexpr const char* kCertificateStartMarker = "-----Quorvane: Digital Certificate-----";
inline constexpr const char* kCertificateEndMarker = "-----End of Digital Certificate-----";

// Results of readCertificateBlock.
inline constexpr int kBlockRead = 0;
inline constexpr int kBlockNoMore = 1;      // end of the stream before another start line
inline constexpr int kBlockReadError = -2;  // read error before a start line
inline constexpr int kBlockCutOff = -3;     // end of stream or read error inside a block
inline constexpr int kBlockTooLong = -4;    // the block reached kCertificateBufferSize characters

// Reads the next block from a stream opened for reading (text or binary mode). Lines are read in
// parts of at most 499 characters; every line (or part) ends with CR LF in block. On kBlockRead,
// block holds the start line through the end line and the stream stands after the end line.
int readCertificateBlock(FILE* stream, std::string& block);
// The same over bytes held in memory (a certificate list embedded in a signed file); bytes moves
// past what was read.
int readCertificateBlock(std::string_view& bytes, std::string& block);

// Results of writeCertificateBlock.
inline constexpr int kBlockWritten = 0;
inline constexpr int kBlockShortWrite = -20;  // fewer characters were written

// Writes the text as it stands. Returns kBlockWritten or kBlockShortWrite.
int writeCertificateBlock(FILE* stream, const std::string& text);
