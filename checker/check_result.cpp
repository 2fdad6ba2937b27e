/*
 * Turns a finished verification report into what the verifier window shows: a verdict, one result
 * line and a block of details. The verdict is worked out first and stored in the CheckedFile; the
 * result line and the details then read it from there, so both carry the same wording. A cancelled
 * check bypasses the verdict in both. Names, signer information and notes pass through a filter
 * for control characters before they join the text.
 */
#include "checker/check_result.h"

#include "certs/notary_certificate.h"
#include "platform/time_text.h"
#include "verify/trusted_list.h"

Verdict checkVerdict(const VerifyReport& report, const TrustedNotaries& trusted) {
    return verdictOf(report, true, signatureTrusted(report, trusted.list));
}

std::string resultLineOf(const CheckedFile& file) {
    return file.cancelled ? kCancelledLine : verdictText(file.verdict).line;
}

namespace {

// Text from the file, for a window and the clipboard: control characters would garble the lines.
std::string shown(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, fall below
        // 0x20 and turn every UTF-8 letter outside ASCII into "?".
        const auto u = static_cast<unsigned char>(c);
        out.push_back(u < 0x20 || u == 0x7F ? '?' : c);
    }
    return out;
}

// Certificates keep the blank after "Issued by:" and "Issued to:".
std::string name(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    // A text of blanks alone gives npos, and substr(npos) would throw, so it becomes an empty
    // name.
    return shown(first == std::string::npos ? std::string() : text.substr(first));
}

std::string time(uint32_t seconds) { return formatUtcTime(static_cast<int32_t>(seconds)); }

}  // namespace

std::string byteCountText(int64_t bytes) {
    const std::string digits = std::to_string(bytes);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one at i = 1
        // (6 left) and at i = 4 (3 left), giving 1,234,567. The test for "-" keeps -123456 from
        // becoming -,123,456.
        if (i > 0 && (digits.size() - i) % 3 == 0 && digits[i - 1] != '-') grouped += ',';
        grouped += digits[i];
    }
    return grouped + (bytes == 1 ? " byte" : " bytes");
}

std::string checkDetails(const CheckedFile& file, const TrustedNotaries& trusted) {
    const VerifyReport& r = file.report;
    std::string out = "File: " + file.path + "\n";
    if (file.size >= 0) out += "Size: " + byteCountText(file.size) + "\n";
    out += "Result: " + resultLineOf(file) + "\n";
    if (file.cancelled) return out;
    if (!r.reason.empty()) out += "Reason: " + r.reason + "\n";
    if (r.trailerRead) {
        out += "Signature ID: " + r.signatureId + "\n";
        out += "Key valid from " + time(static_cast<uint32_t>(r.layout.validFrom)) + " to " +
               time(static_cast<uint32_t>(r.layout.validTo)) + "\n";
    }
    if (r.signatureVerified) {
        out += "Signed " + time(r.timeStamp) + ", serial number " + std::to_string(r.serialNumber) +
               "\n";
    }
    // From here on the text speaks of who signed, which is listed for a valid signature only.
    if (r.status != VerifyStatus::Valid) return out;
    for (size_t i = 0; i < r.notaries.size(); ++i) {
        const NotaryCertificate& c = r.notaries[i];
        out += "Notary certificate " + std::to_string(i + 1) + ":\n";
        out += "  Notary: " + name(c.issuedBy) + " (notary ID " + c.notaryId + ")\n";
        out += "  Certified name and e-mail: " + name(c.issuedTo) + "\n";
        out += "  Serial number " + std::to_string(c.serialNumber) + ", issued " +
               time(static_cast<uint32_t>(c.issueDate)) + "\n";
        // The notes may be fewer than the certificates, so the index is checked first.
        if (i < r.notaryNotes.size() && !r.notaryNotes[i].empty())
            out += "  Not counted for trust: " + r.notaryNotes[i] + "\n";
    }
    if (r.hasSignerStatement) {
        out += "Signer information (the signer's own statement, not confirmed by a notary):\n";
        out += "  Name: " + name(r.signer.name) + "\n";
        size_t pos = 0;
        while (!r.signer.information.empty() && pos <= r.signer.information.size()) {
            size_t eol = r.signer.information.find('\n', pos);
            if (eol == std::string::npos) eol = r.signer.information.size();
            out += "  " + shown(r.signer.information.substr(pos, eol - pos)) + "\n";
            // After the last line pos is size + 1, which ends the loop: "a\nb" has size 3, and pos
            // goes 0, 2, 4.
            pos = eol + 1;
        }
    } else if (r.notaries.empty()) {
        out += "No signer information and no notary certificate: nobody vouches for the signer.\n";
    }
    for (const std::string& note : r.notes) out += "Note: " + shown(note) + "\n";
    out += "Trusted notaries: " + trusted.source + "\n";
    return out;
}
