/*
 * Lays out a verdict as indented lines for a terminal. The first line gives file, label and
 * reason, and the directory's answer follows when there is one; signature, notaries and signer
 * appear only for a valid signature. Names and statements go through printable first, and texts of
 * several lines are then split by indented.
 */
#include "verify/cli/text_report.h"

#include "certs/notary_certificate.h"
#include "platform/time_text.h"
#include "verify/cli/utf8_text.h"

namespace {

// Text from a signed file goes to a terminal: control bytes could move the cursor or recolour
// what follows, so they are shown as "?": C0, DEL, and C1 both as UTF-8 (U+0080 to U+009F) and as
// bare bytes, which a terminal outside UTF-8 takes as controls. Line feeds stay where lines are
// kept.
std::string printable(const std::string& text, bool keepLines = false) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto u = static_cast<unsigned char>(text[i]);
        // With keepLines the "\r" of the next branch is dropped without a trace, so "\r\n" ends a
        // line once. Without it, both bytes become "?".
        if (keepLines && u == '\n') {
            out.push_back('\n');
        } else if (keepLines && u == '\r') {
        } else if (u < 0x20 || u == 0x7F) {
            out.push_back('?');
        } else if (u >= 0x80) {
            const size_t n = utf8SequenceLength(text, i);
            // U+0080 to U+009F in UTF-8: 0xC2, then a byte below 0xA0. The pair C2 9B becomes a
            // single "?".
            const bool c1 = n == 2 && u == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
            if (n == 0 || c1) {
                // A bare byte from 0x80 to 0x9F becomes "?", while one from 0xA0 up, such as a
                // lone 0xE9, passes unchanged. The output is therefore not always valid UTF-8.
                out.push_back(u < 0xA0 || c1 ? '?' : text[i]);
                i += c1 ? 2 : 1;
                continue;
            }
            out.append(text, i, n);
            i += n;
            continue;
        } else {
            out.push_back(text[i]);
        }
        ++i;
    }
    return out;
}

// Each line of text, indented.
std::string indented(const std::string& text, const char* indent) {
    std::string out;
    size_t pos = 0;
    // With <= an empty text still gives one line holding just the indent. After the last line pos
    // is size + 1, which ends the loop. A text ending in "\n" gets an extra empty line, so callers
    // strip it where that matters.
    while (pos <= text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        out.append(indent).append(text, pos, eol - pos).append("\n");
        pos = eol + 1;
    }
    return out;
}

// Certificates keep the blank after "Issued by:" and "Issued to:" in their names.
std::string name(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    // A name of nothing but blanks becomes empty, as substr must not be called with npos.
    return printable(first == std::string::npos ? std::string() : text.substr(first));
}

std::string validity(int32_t from, int32_t to) {
    return "valid from " + formatUtcTime(from) + " to " + formatUtcTime(to);
}

// As in the JSON report, any letter but T and X counts as binary.
const char* modeName(char sigBlock) {
    return sigBlock == 'T' ? "text" : sigBlock == 'X' ? "executable" : "binary";
}

}  // namespace

std::string printableText(const std::string& text) { return printable(text); }

std::string textReport(const FileVerdict& v) {
    const VerifyReport& r = v.report;
    std::string out = printable(v.file) + ": ";
    out += verdictText(v.verdict).label;
    if (!r.reason.empty()) out += ": " + printable(r.reason);
    out += "\n";
    if (v.lookedUp) out += "  directory: " + printable(lookupText(v.lookup)) + "\n";
    // Without a verified and valid signature the report ends here, so no signer or notary is named
    // for a file that failed.
    if (!r.signatureVerified || r.status != VerifyStatus::Valid) return out;
    for (const std::string& note : r.notes) out += "  note: " + note + "\n";
    const TrailerLayout& t = r.layout;
    out += "  signature ID: " + r.signatureId + ", " + validity(t.validFrom, t.validTo) + "\n";
    out += "  signed: " + formatUtcTime(static_cast<int32_t>(r.timeStamp)) + ", serial number " +
           std::to_string(r.serialNumber) + ", " + modeName(t.sigBlock) + " mode\n";
    for (size_t i = 0; i < r.notaries.size(); ++i) {
        const NotaryCertificate& n = r.notaries[i];
        out += "  notary: " + name(n.issuedBy) + ", notary ID " + n.notaryId + "\n";
        out += "    certificate " + std::to_string(n.serialNumber) + " issued " +
               formatUtcTime(n.issueDate) + " to " + name(n.issuedTo) + ", " +
               validity(n.certValidFrom, n.certValidTo) + "\n";
        // notaryNotes has one entry for each notary, in the same order; an empty one prints
        // nothing.
        if (!r.notaryNotes[i].empty()) out += "    not counted: " + r.notaryNotes[i] + "\n";
        // Cleaned after the expansion, so that text the expansion puts in is covered too. The line
        // feeds at the end are then removed, or indented would add bare "| " lines.
        std::string statement = printable(expandCertificateStatement(n), true);
        while (!statement.empty() && statement.back() == '\n') statement.pop_back();
        out += indented(statement, "    | ");
    }
    if (r.hasSignerStatement) {
        // The placeholder needs both parts missing: a blank name with some information prints the
        // name as it is, and the information below it.
        const bool empty = r.signer.name.find_first_not_of(" \t") == std::string::npos &&
                           r.signer.information.empty();
        out += "  signer (not notarized, the signer's own statement): " +
               (empty ? std::string("(no signer information)") : printable(r.signer.name)) + "\n";
        if (!r.signer.information.empty())
            out += indented(printable(r.signer.information, true), "    | ");
    } else if (t.certBlock == 'N') {
        // Printed only for certBlock 'N'; with any other value a missing statement is passed over
        // in silence.
        out += "  no signer information\n";
    }
    return out;
}
