/*
 * Formats the results as text or JSON. A file's line is returned as a string, for the caller to
 * gather and write in bulk, while the summary and the progress line go straight to the stream. In
 * JSON, names and reasons pass through jsonString(), which checks the bytes as UTF-8, because file
 * names may hold any bytes; the plain text form writes them unchanged.
 */
#include "batch/batch_report.h"

#include <string>

namespace {

// The length of the valid UTF-8 sequence at text[i], or 0.
size_t utf8Length(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    // The lead byte's top bits give the length: 0xC3 begins 110, so n is 2. A continuation byte
    // (0x80 to 0xBF) or 0xF8 and above gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // The length test comes first, so the reads below stay within the text.
    if (n == 0 || i + n > text.size()) return 0;
    // 0xC0 and 0xC1 could only begin an overlong form of an ASCII character.
    if (n == 2 && c < 0xC2) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    // After 0xE0 a low second byte is an overlong form; after 0xED a high one is a surrogate, such
    // as ED A0 80 for U+D800.
    if (n == 3 && ((c == 0xE0 && byte(i + 1) < 0xA0) || (c == 0xED && byte(i + 1) >= 0xA0)))
        return 0;
    // The same for four bytes: overlong forms after 0xF0, and values above U+10FFFF from F4 90 on.
    if (n == 4 &&
        ((c == 0xF0 && byte(i + 1) < 0x90) || c > 0xF4 || (c == 0xF4 && byte(i + 1) >= 0x90)))
        return 0;
    return n;
}

std::string serialList(const std::vector<uint32_t>& serials) {
    std::string text;
    for (uint32_t s : serials) {
        if (!text.empty()) text += ", ";
        text += std::to_string(s);
    }
    return text;
}

// %llu needs exactly this type, and uint64_t is unsigned long on some platforms.
unsigned long long ull(uint64_t n) { return static_cast<unsigned long long>(n); }

}  // namespace

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t n = utf8Length(text, i);
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
    return out + "\"";
}

std::string fileResultLine(const BatchFile& file, const FileResult& result, bool json) {
    if (json) {
        const char* status = result.status == FileStatus::Signed   ? "signed"
                             : result.status == FileStatus::Failed ? "failed"
                                                                   : "not done";
        std::string line = "{\"input\": " + jsonString(file.input) +
                           ", \"output\": " + jsonString(file.output) + ", \"status\": \"" +
                           status + "\"";
        // A file refused before the run has no serial number; one that failed during signing shows
        // the number reserved for it.
        if (result.hasSerial) line += ", \"serial\": " + std::to_string(result.serial);
        if (result.status == FileStatus::Signed) {
            line += ", \"bytes\": " + std::to_string(result.bytes);
        } else {
            line += ", \"reason\": " + jsonString(result.reason);
        }
        return line + "}\n";
    }
    if (result.status == FileStatus::Signed) {
        return "OK " + file.input + " -> " + file.output + " (serial " +
               std::to_string(result.serial) + ")\n";
    }
    return (result.status == FileStatus::Failed ? "FAILED " : "NOT DONE ") + file.input + ": " +
           result.reason + "\n";
}

void printSummary(FILE* out, const BatchSummary& summary, bool json) {
    if (json) {
        std::string unused;
        for (uint32_t s : summary.unusedSerials) {
            unused += (unused.empty() ? "" : ", ") + std::to_string(s);
        }
        std::fprintf(out,
                     "{\"summary\": true, \"signed\": %llu, \"failed\": %llu, \"not_done\": %llu, "
                     "\"bytes\": %llu, \"seconds\": %.3f, \"interrupted\": %s, "
                     "\"unused_serials\": [%s]}\n",
                     ull(summary.signedFiles), ull(summary.failedFiles), ull(summary.notDone),
                     ull(summary.bytes), summary.seconds, summary.interrupted ? "true" : "false",
                     unused.c_str());
        return;
    }
    std::fprintf(out, "Signed: %llu, failed: %llu, not done: %llu, bytes: %llu, seconds: %.3f\n",
                 ull(summary.signedFiles), ull(summary.failedFiles), ull(summary.notDone),
                 ull(summary.bytes), summary.seconds);
    if (summary.interrupted) {
        std::fprintf(out, "Interrupted: the files not done are left as they were.\n");
    }
    if (!summary.unusedSerials.empty()) {
        std::fprintf(out, "Serial numbers left unused: %s\n",
                     serialList(summary.unusedSerials).c_str());
    }
}

void printProgress(FILE* out, size_t done, size_t total, uint64_t bytes, double seconds) {
    const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
    // The spaces at the end cover what a longer earlier line left behind. 5242880 bytes in 2
    // seconds show as 5.0 MiB, 2.5 MiB/s; the test avoids a division by zero at the very start.
    std::fprintf(out, "\rfiles %llu/%llu, %.1f MiB, %.1f MiB/s   ", ull(done), ull(total), mib,
                 seconds > 0 ? mib / seconds : 0.0);
    std::fflush(out);
}

void clearProgress(FILE* out) {
    // An empty string padded to 60 columns blanks the line, and the second \r puts the cursor back
    // at its start.
    std::fprintf(out, "\r%60s\r", "");
    std::fflush(out);
}
