#include "verify/cli/json_report.h"

#include <cstdio>

#include "certs/notary_certificate.h"

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0.
size_t utf8Length(const std::string& s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    if (n == 0 || c > 0xF4 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    }
    const unsigned char c1 = b(i + 1);
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 > 0x8F)) {
        return 0;
    }
    return n;
}

void escape(std::string& out, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04X", value);
    out += text;
}

class Object {
  public:
    Object& field(const char* name, const std::string& value) {
        return raw(name, jsonString(value));
    }
    Object& number(const char* name, int64_t value) { return raw(name, std::to_string(value)); }
    Object& boolean(const char* name, bool value) { return raw(name, value ? "true" : "false"); }
    Object& raw(const char* name, const std::string& json) {
        if (text_.size() > 1) text_.push_back(',');
        text_.append(jsonString(name)).append(":").append(json);
        return *this;
    }
    std::string done() { return text_ + "}"; }

  private:
    std::string text_ = "{";
};

const char* modeName(char sigBlock) {
    return sigBlock == 'T' ? "text" : sigBlock == 'X' ? "executable" : "binary";
}

const char* certBlockName(char certBlock) {
    return certBlock == 'C' ? "notarized" : certBlock == 'U' ? "unnotarized" : "none";
}

}  // namespace

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            escape(out, c);
        } else if (c >= 0x80) {
            const size_t n = utf8Length(text, i);
            if (n == 0) {
                escape(out, c);
                ++i;
                continue;
            }
            out.append(text, i, n);
            i += n;
            continue;
        } else {
            out.push_back(static_cast<char>(c));
        }
        ++i;
    }
    return out + "\"";
}

std::string jsonReport(const FileVerdict& v) {
    const VerifyReport& r = v.report;
    Object o;
    o.field("file", v.file).field("result", v.result).number("exitCode", v.exitCode);
    o.field("reason", r.reason);
    if (r.trailerRead) {
        const TrailerLayout& t = r.layout;
        o.field("signatureId", r.signatureId)
            .number("validFrom", t.validFrom)
            .number("validTo", t.validTo);
        o.field("mode", modeName(t.sigBlock)).field("certBlock", certBlockName(t.certBlock));
        o.field("recordedName", t.recordedName);
    }
    if (r.signatureVerified && r.status == VerifyStatus::Valid) {
        o.number("timeStamp", r.timeStamp).number("serialNumber", r.serialNumber);
        std::string notaries = "[";
        for (const NotaryCertificate& n : r.notaries) {
            Object no;
            no.field("name", n.issuedBy)
                .field("notaryId", n.notaryId)
                .field("issuedTo", n.issuedTo);
            no.number("serialNumber", n.serialNumber).number("issueDate", n.issueDate);
            no.number("validFrom", n.certValidFrom).number("validTo", n.certValidTo);
            no.field("statement", expandCertificateStatement(n));
            if (notaries.size() > 1) notaries.push_back(',');
            notaries.append(no.done());
        }
        o.raw("notaries", notaries + "]");
        if (r.hasSignerStatement) {
            o.raw("signer", Object()
                                .field("name", r.signer.name)
                                .field("information", r.signer.information)
                                .done());
        } else {
            o.raw("signer", "null");
        }
        if (v.trustChecked) o.boolean("trusted", v.trusted);
    }
    return o.done();
}
