#include "verify/cli/text_report.h"

#include "certs/notary_certificate.h"
#include "keystore/time_text.h"

namespace {

// Text from a signed file goes to a terminal: control bytes could move the cursor or recolour
// what follows, so they are shown as "?". Line feeds stay where lines are kept.
std::string printable(const std::string& text, bool keepLines = false) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (keepLines && c == '\n') {
            out.push_back(c);
        } else if (keepLines && c == '\r') {
            continue;
        } else {
            out.push_back(u < 0x20 || u == 0x7F ? '?' : c);
        }
    }
    return out;
}

// Each line of text, indented.
std::string indented(const std::string& text, const char* indent) {
    std::string out;
    size_t pos = 0;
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
    return printable(first == std::string::npos ? std::string() : text.substr(first));
}

std::string validity(int32_t from, int32_t to) {
    return "valid from " + formatUtcTime(from) + " to " + formatUtcTime(to);
}

const char* modeName(char sigBlock) {
    return sigBlock == 'T' ? "text" : sigBlock == 'X' ? "executable" : "binary";
}

}  // namespace

std::string textReport(const FileVerdict& v) {
    const VerifyReport& r = v.report;
    std::string out = printable(v.file) + ": ";
    switch (r.status) {
        case VerifyStatus::Valid:
            out += v.trustChecked && !v.trusted ? "valid, untrusted" : "valid";
            break;
        case VerifyStatus::Invalid: out += "INVALID: " + r.reason; break;
        case VerifyStatus::Unsigned: out += "not signed: " + r.reason; break;
        case VerifyStatus::ReadError: out += "error: " + r.reason; break;
    }
    out += "\n";
    if (!r.signatureVerified || r.status != VerifyStatus::Valid) return out;
    const TrailerLayout& t = r.layout;
    out += "  signature ID: " + r.signatureId + ", " + validity(t.validFrom, t.validTo) + "\n";
    out += "  signed: " + formatUtcTime(static_cast<int32_t>(r.timeStamp)) + ", serial number " +
           std::to_string(r.serialNumber) + ", " + modeName(t.sigBlock) + " mode\n";
    for (const NotaryCertificate& n : r.notaries) {
        out += "  notary: " + name(n.issuedBy) + ", notary ID " + n.notaryId + "\n";
        out += "    certificate " + std::to_string(n.serialNumber) + " issued " +
               formatUtcTime(n.issueDate) + " to " + name(n.issuedTo) + ", " +
               validity(n.certValidFrom, n.certValidTo) + "\n";
        std::string statement = printable(expandCertificateStatement(n), true);
        while (!statement.empty() && statement.back() == '\n') statement.pop_back();
        out += indented(statement, "    | ");
    }
    if (r.hasSignerStatement) {
        out += "  signer (not notarized, the signer's own statement): " + printable(r.signer.name) +
               "\n";
        if (!r.signer.information.empty())
            out += indented(printable(r.signer.information, true), "    | ");
    } else if (t.certBlock == 'N') {
        out += "  no signer information\n";
    }
    return out;
}
