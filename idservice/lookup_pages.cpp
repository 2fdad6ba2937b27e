/*
 * Turns directory entries into what a visitor gets back: JSON, HTML pages or a plain list.
 * Submitted text may hold arbitrary bytes, so the name, address, web and file fields go through
 * asUtf8 before they reach the JSON, and through escapeHtml, which calls asUtf8 itself, before
 * they reach a page. The HTML builders assemble a body of markup and hand it to page for the
 * shared frame. Nothing here checks whether an entry may be shown, so a caller asks isPublic
 * before it renders one.
 */
#include "idservice/lookup_pages.h"

#include <nlohmann/json.hpp>

#include "platform/time_text.h"

namespace {

// The length of the well-formed UTF-8 sequence at i, or 0.
size_t utf8Length(const std::string& s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    // The lead byte's top bits give the length: 110 is 2, 1110 is 3, 11110 is 4. A continuation
    // byte (10xxxxxx) cannot start a sequence and gives 0, as does a sequence cut off by the end
    // of the text.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    }
    if (n == 2 && c < 0xC2) return 0;                       // overlong
    if (n == 3 && c == 0xE0 && b(i + 1) < 0xA0) return 0;   // overlong
    if (n == 3 && c == 0xED && b(i + 1) >= 0xA0) return 0;  // surrogates
    // Four bytes must encode U+10000 to U+10FFFF: F0 8F would be overlong, and F4 90 already lies
    // past the last code point.
    if (n == 4 && (c > 0xF4 || (c == 0xF0 && b(i + 1) < 0x90) || (c == 0xF4 && b(i + 1) >= 0x90))) {
        return 0;
    }
    return n;
}

// Both kinds of quote are replaced too, so the result also fits inside an attribute value. CR is
// dropped and LF kept, because the table cells use white-space:pre-wrap and show an LF as a line
// break.
std::string escapeHtml(const std::string& text) {
    std::string out;
    for (char c : asUtf8(text)) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            case '\r': break;
            default: out += c;
        }
    }
    return out;
}

// Escapes the title but inserts body as markup, so callers must have escaped every value they put
// into body.
std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<title>" +
           escapeHtml(title) +
           "</title>\n<style>\n"
           "body{font-family:sans-serif;margin:2em;max-width:48em}\n"
           ".state{font-size:1.6em;font-weight:bold;padding:.4em .6em;border-radius:.3em}\n"
           ".confirmed{background:#d8f0d8;color:#145214}\n"
           ".revoked{background:#b00000;color:#fff}\n"
           ".unknown{background:#eee;color:#333}\n"
           "th{text-align:left;vertical-align:top;padding-right:1em}\n"
           "td{white-space:pre-wrap}\n"
           "</style>\n</head>\n<body>\n" +
           body + "</body>\n</html>\n";
}

}  // namespace

// A byte that starts no valid sequence is converted alone and the scan resumes at the very next
// byte, so one bad byte does not swallow good text after it. Example: a lone E9 becomes C3 (C0 |
// E9 >> 6) and A9 (80 | E9 & 3F), which is U+00E9.
std::string asUtf8(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t n = utf8Length(text, i);
        if (n > 0) {
            out.append(text, i, n);
            i += n;
        } else {
            unsigned char c = static_cast<unsigned char>(text[i++]);
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool isPublic(const Entry& e) {
    return e.exists && (e.state == EntryState::Confirmed || e.state == EntryState::Revoked);
}

// Any state but Revoked is written as "confirmed", so a pending entry must be held back by
// isPublic first. The text fields need asUtf8 because dump() throws on a string that is not valid
// UTF-8.
std::string entryJson(const Entry& e) {
    nlohmann::json j;
    j["id"] = e.id;
    j["state"] = e.state == EntryState::Revoked ? "revoked" : "confirmed";
    j["name"] = asUtf8(e.published.name);
    j["address"] = asUtf8(e.published.address);
    j["web"] = asUtf8(e.published.web);
    j["signed_files"] = asUtf8(e.published.signedFiles);
    j["valid_from"] = e.validFrom;
    j["valid_to"] = e.validTo;
    j["revoked_at"] = e.state == EntryState::Revoked ? nlohmann::json(e.revokedAt) : nullptr;
    return j.dump() + "\n";
}

// Like entryJson, this shows every entry that is not revoked as confirmed.
std::string entryHtml(const Entry& e) {
    const bool revoked = e.state == EntryState::Revoked;
    std::string body = "<h1>Signature " + escapeHtml(e.id) + "</h1>\n";
    if (revoked) {
        body += "<p class=\"state revoked\">REVOKED on " +
                escapeHtml(formatUtcTime(static_cast<int32_t>(e.revokedAt))) +
                "</p>\n<p>The owner revoked this signature. Do not trust files signed with it "
                "after that time.</p>\n";
    } else {
        body += "<p class=\"state confirmed\">Confirmed</p>\n";
    }
    body += "<table>\n";
    const std::pair<const char*, std::string> rows[] = {
        {"Name", e.published.name},
        {"Address", e.published.address},
        {"Web", e.published.web},
        {"Signed files", e.published.signedFiles},
        {"Valid from", formatUtcTime(static_cast<int32_t>(e.validFrom))},
        {"Valid to", formatUtcTime(static_cast<int32_t>(e.validTo))},
    };
    // The labels are fixed text and go in as they are; the values come from the submission and are
    // escaped.
    for (const auto& [label, value] : rows) {
        body += std::string("<tr><th>") + label + "</th><td>" + escapeHtml(value) + "</td></tr>\n";
    }
    body += "</table>\n";
    return page("Signature " + e.id + (revoked ? " (revoked)" : ""), body);
}

// The ID comes from the request, so it is escaped here for the heading and by page for the title.
std::string unknownIdHtml(const std::string& id) {
    return page("Unknown signature",
                "<h1>Signature " + escapeHtml(id) +
                    "</h1>\n<p class=\"state unknown\">Not listed</p>\n<p>The Signature ID "
                    "Server has no confirmed entry for this ID. Its owner has not registered it, "
                    "or the ID is mistyped.</p>\n");
}

// Keeps the order of ids; an empty list gives an empty text.
std::string revokedText(const std::vector<RevokedId>& ids) {
    std::string out;
    for (const RevokedId& r : ids) out += r.id + " " + std::to_string(r.revokedAt) + "\n";
    return out;
}
