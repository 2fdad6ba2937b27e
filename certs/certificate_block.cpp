#include "certs/certificate_block.h"

#include "certs/notary_certificate.h"

namespace {

// Lines are taken in parts of at most this many characters, the line feed counted.
constexpr size_t kLinePartLength = 499;

enum class LineRead { Line, End, Error };

// Reads one line part and gives it a CR LF end: a lone LF becomes CR LF, a part without LF (cut,
// or the stream's last line) gets CR LF appended. next() gives a byte or EOF; failed() tells
// whether EOF came from an error.
template <typename Next, typename Failed>
LineRead readLinePart(Next&& next, Failed&& failed, std::string& line) {
    line.clear();
    int c = 0;
    while (line.size() < kLinePartLength && (c = next()) != EOF) {
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    if (line.empty()) return failed() ? LineRead::Error : LineRead::End;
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

template <typename Next, typename Failed>
int readBlock(Next&& next, Failed&& failed, std::string& block) {
    block.clear();
    std::string line;
    for (;;) {
        LineRead r = readLinePart(next, failed, line);
        if (r != LineRead::Line) return r == LineRead::End ? kBlockNoMore : kBlockReadError;
        if (startsWith(line, kCertificateStartMarker)) break;
    }
    block = line;
    while (!startsWith(line, kCertificateEndMarker)) {
        if (readLinePart(next, failed, line) != LineRead::Line) return kBlockCutOff;
        if (block.size() + line.size() >= kCertificateBufferSize) return kBlockTooLong;
        block += line;
    }
    return kBlockRead;
}

}  // namespace

int readCertificateBlock(FILE* stream, std::string& block) {
    return readBlock([stream] { return std::fgetc(stream); },
                     [stream] { return std::ferror(stream) != 0; }, block);
}

int readCertificateBlock(std::string_view& bytes, std::string& block) {
    auto next = [&bytes]() -> int {
        if (bytes.empty()) return EOF;
        const unsigned char c = static_cast<unsigned char>(bytes.front());
        bytes.remove_prefix(1);
        return c;
    };
    return readBlock(
        next, [] { return false; }, block);
}

int writeCertificateBlock(FILE* stream, const std::string& text) {
    size_t written = text.empty() ? 0 : std::fwrite(text.data(), 1, text.size(), stream);
    return written == text.size() ? kBlockWritten : kBlockShortWrite;
}
