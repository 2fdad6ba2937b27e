#include "certs/certificate_block.h"

#include "certs/notary_certificate.h"

namespace {

// Lines are taken in parts of at most this many characters, the line feed counted.
constexpr size_t kLinePartLength = 499;

enum class LineRead { Line, End, Error };

// Reads one line part and gives it a CR LF end: a lone LF becomes CR LF, a part without LF (cut,
// or the stream's last line) gets CR LF appended.
LineRead readLinePart(FILE* stream, std::string& line) {
    line.clear();
    int c = 0;
    while (line.size() < kLinePartLength && (c = std::fgetc(stream)) != EOF) {
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    if (line.empty()) return std::ferror(stream) ? LineRead::Error : LineRead::End;
    if (line.back() == '\n') {
        if (line.size() < 2 || line[line.size() - 2] != '\r') {
            line.back() = '\r';
            line.push_back('\n');
        }
    } else {
        line += "\r\n";
    }
    return LineRead::Line;
}

}  // namespace

int readCertificateBlock(FILE* stream, std::string& block) {
    block.clear();
    std::string line;
    for (;;) {
        LineRead r = readLinePart(stream, line);
        if (r != LineRead::Line) return r == LineRead::End ? kBlockNoMore : kBlockReadError;
        if (startsWith(line, kCertificateStartMarker)) break;
    }
    block = line;
    while (!startsWith(line, kCertificateEndMarker)) {
        if (readLinePart(stream, line) != LineRead::Line) return kBlockCutOff;
        if (block.size() + line.size() >= kCertificateBufferSize) return kBlockTooLong;
        block += line;
    }
    return kBlockRead;
}

int writeCertificateBlock(FILE* stream, const std::string& text) {
    size_t written = text.empty() ? 0 : std::fwrite(text.data(), 1, text.size(), stream);
    return written == text.size() ? kBlockWritten : kBlockShortWrite;
}
