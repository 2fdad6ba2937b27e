// What vanesign prints: a line (or a JSON object) per file, the summary, the progress line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "batch/batch_run.h"

// "OK <input> -> <output> (serial N)", or "FAILED <input>: <reason>", or for --json one object
// {"input", "output", "status" ("signed", "failed", "not done"), "serial", "bytes", "reason"};
// with its line end. Callers write the lines of several files at once: on a Windows console each
// write is dear, and one made of many pieces costs a round trip for each.
std::string fileResultLine(const BatchFile& file, const FileResult& result, bool json);

// "Signed: N, failed: M, not done: K, bytes: B, seconds: S" and the serial numbers left unused;
// for --json one object with "summary": true and the same fields.
void printSummary(FILE* out, const BatchSummary& summary, bool json);

// "files done/total, MiB, MiB/s" on one line that rewrites itself.
void printProgress(FILE* out, size_t done, size_t total, uint64_t bytes, double seconds);
void clearProgress(FILE* out);

// The text as a JSON string, quotes included. Bytes that are not valid UTF-8 are written as
// U+FFFD, so that the output always parses.
std::string jsonString(const std::string& text);
