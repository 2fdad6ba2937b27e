/*
 * Builds a complete mail text from a MailMessage. composeMail first checks both addresses and the
 * subject, then writes the headers, and last picks one of two body encodings: isPlainBody decides
 * between withCrLf, which only settles the line ends, and quotedPrintable, which escapes
 * everything else. Because the values are checked before a header is written, a line break in one
 * of them makes the call fail instead of starting a new header.
 */
#include "idservice/mail_message.h"

#include <cstdio>
#include <ctime>

#include "idservice/confirmation_numbers.h"
#include "platform/random.h"

bool isSingleAddress(const std::string& address) {
    if (address.empty() || address.size() > 254) return false;
    size_t at = address.find('@');
    // Refuses "@host", "user", "user@" and "a@b@c": exactly one "@" with something on both sides.
    if (at == 0 || at == std::string::npos || at + 1 >= address.size() ||
        address.find('@', at + 1) != std::string::npos) {
        return false;
    }
    for (unsigned char c : address) {
        // Takes out blanks, control characters such as CR and LF, and every byte outside ASCII.
        if (c <= ' ' || c >= 0x7F) return false;
        if (c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == '(' || c == ')' ||
            c == '\\' || c == '[' || c == ']' || c == ':') {
            return false;
        }
    }
    return true;
}

namespace {

// Blanks are allowed here, unlike in an address. An empty subject passes.
bool isPlainSubject(const std::string& subject) {
    if (subject.size() > 200) return false;
    for (unsigned char c : subject) {
        if (c < ' ' || c >= 0x7F) return false;
    }
    return true;
}

// Quoted-printable: every line of the body kept, long ones broken by soft line breaks.
std::string quotedPrintable(const std::string& body) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    size_t column = 0;
    auto put = [&](const std::string& piece) {
        // A piece that would pass column 75 moves to a new line, which leaves column 76 for the
        // "=" of the soft break. An escape such as =C3 arrives as one piece, so it is never split.
        if (column + piece.size() > 75) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += piece.size();
    };
    for (size_t i = 0; i < body.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(body[i]);
        // The CR of a CR LF pair is skipped because the LF writes both; a lone CR falls through
        // and becomes =0D.
        if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
        if (c == '\n') {
            // A blank before a line end would be lost in transport.
            if (!out.empty() && (out.back() == ' ' || out.back() == '\t')) {
                char last = out.back();
                out.pop_back();
                out += '=';
                out += kHex[static_cast<unsigned char>(last) >> 4];
                out += kHex[static_cast<unsigned char>(last) & 15];
            }
            out += "\r\n";
            column = 0;
        } else if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t') {
            put(std::string(1, static_cast<char>(c)));
        } else {
            put(std::string{'=', kHex[c >> 4], kHex[c & 15]});
        }
    }
    // Closes a last line that had no line end of its own.
    if (column > 0) out += "\r\n";
    return out;
}

// Plain ASCII in short lines goes as it is, so the message stays readable as a file.
bool isPlainBody(const std::string& body) {
    size_t column = 0;
    for (unsigned char c : body) {
        if (c == '\n') {
            column = 0;
            continue;
        }
        // The count restarts at each LF. The limit of 900 stays below the 998 characters that a
        // mail line may have.
        if ((c < ' ' && c != '\r' && c != '\t') || c >= 0x7F || ++column > 900) return false;
    }
    return true;
}

// CR LF line ends throughout.
std::string withCrLf(const std::string& body) {
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        // Dropping every CR first keeps an existing CR LF from becoming CR CR LF. A CR without an
        // LF is lost.
        if (body[i] == '\r') continue;
        if (body[i] == '\n') out += '\r';
        out += body[i];
    }
    if (!out.empty() && out.back() != '\n') out += "\r\n";
    return out;
}

}  // namespace

bool composeMail(const MailMessage& m, int64_t now, std::string& text) {
    text.clear();
    if (!isSingleAddress(m.from) || !isSingleAddress(m.to) || !isPlainSubject(m.subject)) {
        return false;
    }
    char date[64];
    time_t t = static_cast<time_t>(now);
    struct tm utc;
    // UTC, to match the fixed +0000 in the format below.
    gmtime_r(&t, &utc);
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    unsigned char random[12];
    // Drawn before anything is written to text, so a failure here still leaves it empty.
    if (!platform::systemRandom(random, sizeof random)) return false;
    std::string id;
    for (unsigned char c : random) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", c);
        id += pair;
    }
    // The address check above guarantees the "@", so find cannot miss.
    const std::string domain = m.from.substr(m.from.find('@') + 1);
    text = "Date: " + std::string(date) + "\r\n";
    text += "From: " + m.from + "\r\n";
    text += "To: " + m.to + "\r\n";
    text += "Subject: " + m.subject + "\r\n";
    text += "Message-ID: <" + id + "@" + domain + ">\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=utf-8\r\n";
    if (isPlainBody(m.body)) {
        // The second CR LF is the empty line that separates the headers from the body.
        text += "Content-Transfer-Encoding: 7bit\r\n\r\n";
        text += withCrLf(m.body);
    } else {
        text += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
        text += quotedPrintable(m.body);
    }
    return true;
}
