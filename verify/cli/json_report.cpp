/*
 * Builds the JSON report by appending to strings: jsonReport fills Object values, whose strings go
 * through jsonString and whose nested parts are inserted as finished JSON. How far the check came
 * decides which fields appear, from the result alone up to notaries, notes and signer for a valid
 * signature. Line feeds are escaped, which keeps the object on one line.
 */
#include "verify/cli/json_report.h"

#include <cstdio>

#include "certs/notary_certificate.h"
#include "verify/cli/utf8_text.h"

namespace {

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
    // json must be a complete JSON value, since it goes in unescaped; only the name is quoted
    // here.
    Object& raw(const char* name, const std::string& json) {
        // The text starts as "{", so a size above 1 means a field is already there and a comma is
        // due.
        if (text_.size() > 1) text_.push_back(',');
        text_.append(jsonString(name)).append(":").append(json);
        return *this;
    }
    // Closes a copy; text_ itself stays open.
    std::string done() { return text_ + "}"; }

  private:
    std::string text_ = "{";
};

// Any letter but T and X is reported as binary.
const char* modeName(char sigBlock) {
    return sigBlock == 'T' ? "text" : sigBlock == 'X' ? "executable" : "binary";
}

const char* certBlockName(char certBlock) {
    return certBlock == 'C' ? "notarized" : certBlock == 'U' ? "unnotarized" : "none";
}

}  // namespace

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    // The step is left out of the loop head because a character takes one to four bytes; branches
    // that advance i themselves continue past the ++i at the end.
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
            // JSON demands escapes below 0x20; DEL is escaped as well, though JSON would allow it.
            escape(out, c);
        } else if (c >= 0x80) {
            const size_t n = utf8SequenceLength(text, i);
            if (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
                escape(out, static_cast<unsigned char>(text[i + 1]));  // a C1 control
                i += 2;
                continue;
            }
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
    if (v.lookedUp) {
        // The state's number is the index, so the words must keep the order of LookupState, and a
        // new state needs a word here.
        static const char* const kStates[] = {"confirmed", "revoked", "pending", "unknown",
                                              "unreachable"};
        Object lookup;
        lookup.field("state", kStates[static_cast<int>(v.lookup.state)])
            .field("directoryState", v.lookup.stateText)
            .field("name", v.lookup.name);
        // A negative time stands for none, and the field is then left out.
        if (v.lookup.revokedAt >= 0) lookup.number("revokedAt", v.lookup.revokedAt);
        lookup.field("detail", v.lookup.detail);
        o.raw("lookup", lookup.done());
    }
    // These fields show the trailer as read, whether or not the signature verified.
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
        for (size_t i = 0; i < r.notaries.size(); ++i) {
            const NotaryCertificate& n = r.notaries[i];
            Object no;
            no.field("name", n.issuedBy)
                .field("notaryId", n.notaryId)
                .field("issuedTo", n.issuedTo);
            no.number("serialNumber", n.serialNumber).number("issueDate", n.issueDate);
            no.number("validFrom", n.certValidFrom).number("validTo", n.certValidTo);
            no.field("statement", expandCertificateStatement(n));
            // notaryNotes runs parallel to notaries: entry i belongs to certificate i.
            no.boolean("counts", r.notaryCounts(i)).field("note", r.notaryNotes[i]);
            if (notaries.size() > 1) notaries.push_back(',');
            notaries.append(no.done());
        }
        o.raw("notaries", notaries + "]");
        std::string notes = "[";
        for (const std::string& note : r.notes) {
            if (notes.size() > 1) notes.push_back(',');
            notes.append(jsonString(note));
        }
        o.raw("notes", notes + "]");
        if (r.hasSignerStatement) {
            o.raw("signer", Object()
                                .field("name", r.signer.name)
                                .field("information", r.signer.information)
                                .done());
        } else {
            // null says that a valid file has no signer statement; for other files the field is
            // absent.
            o.raw("signer", "null");
        }
        // Absent when no trusted list was consulted, so false means checked and not trusted.
        if (v.trustChecked) o.boolean("trusted", v.trusted);
    }
    return o.done();
}
