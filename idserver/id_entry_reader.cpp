/*
 * Takes a submission apart in two stages: readSubmissionBody splits off the action and undoes the
 * form encoding through formDecode, and readIdEntryRecord parses the text of an ID entry record
 * into its fields. The record parser is driven by the table in rows(), whose order is the order
 * required in the text. It is strict: a missing, repeated or misplaced row makes the whole record
 * fail. Both stages hold no state between calls and report failure by their return value.
 */
#include "idserver/id_entry_reader.h"

#include <vector>

namespace {

// Gives 0 to 15, or -1 for a character that is no hexadecimal digit; formDecode tests for -1
// before it calculates with the result.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Compares ranges directly instead of using isalnum, so the result does not depend on the locale
// and negative char values are simply not plain.
bool isPlain(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '*';
}

// One row of the record. The label includes its line end or blank, so skipping its length lands
// exactly on the value.
struct Row {
    const char* label;  // the text that opens the row, through its blank or its CR LF
    bool multiLine;
    std::string IdEntryFields::*field;  // null for the rows that are not a field
};

// The order matters twice: the parser expects the rows in this sequence, and readIdEntryRecord
// knows the action and confirmation rows by their indexes 1 and 2. A row inserted before them
// would need those indexes changed.
const std::vector<Row>& rows() {
    static const std::vector<Row> kRows = {
        {"#Information for QVN ID Server#\r\n", false, nullptr},
        {"$Action: ", false, nullptr},
        {"$Conf: ", false, nullptr},
        {"$Name: ", false, &IdEntryFields::ownerName},
        {"$Address:\r\n", true, &IdEntryFields::address},
        {"$Tel: ", false, &IdEntryFields::phone},
        {"$Fax: ", false, &IdEntryFields::fax},
        {"$Email: ", false, &IdEntryFields::email},
        {"$Web: ", false, &IdEntryFields::webPage},
        {"$List of Signed Files:\r\n", true, &IdEntryFields::signedFiles},
        {"#Contact Information#\r\n", false, nullptr},
        {"$C_Name: ", false, &IdEntryFields::contactName},
        {"$C_Address:\r\n", true, &IdEntryFields::contactAddress},
        {"$C_Tel: ", false, &IdEntryFields::contactPhone},
        {"$C_Fax: ", false, &IdEntryFields::contactFax},
        {"$C_Email: ", false, &IdEntryFields::contactEmail},
        {"$Comments:\r\n", true, &IdEntryFields::comments},
    };
    return kRows;
}

// at may equal text.size(), which simply does not match, but must not exceed it, since compare
// throws then.
bool startsWith(const std::string& text, size_t at, const char* prefix) {
    return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

// A line that opens a row (or the label without its blank) cannot be part of a value: it would
// make a doubled row look like a value.
bool opensRow(const std::string& text, size_t at) {
    for (const Row& row : rows()) {
        std::string label = row.label;
        // Shortens the label to what is visible on the line: "$Name: " becomes "$Name:" and
        // "$Address:\r\n" becomes "$Address:". A value line such as "$Name:x" is therefore refused
        // too.
        if (label.back() == ' ') label.pop_back();
        if (label.back() == '\n') label.resize(label.size() - 2);
        if (text.compare(at, label.size(), label) == 0) return true;
    }
    return false;
}

// The lines from at up to the line that opens next (or the end of text when next is null), the
// CR LF before it removed. npos when the value holds a row's label or does not end in CR LF.
size_t multiLineEnd(const std::string& text, size_t at, const char* next) {
    size_t line = at;
    while (true) {
        // The expected label is tested before opensRow, which would otherwise reject the very line
        // that ends the value.
        if (next ? startsWith(text, line, next) : line == text.size()) {
            // At least one CR LF must lie between at and the next label. An empty value is a lone
            // CR LF and returns at + 2; a label directly at at gives npos. This also keeps the
            // caller's end - 2 - at from going below zero.
            return line >= at + 2 ? line : std::string::npos;
        }
        if (line >= text.size() || opensRow(text, line)) return std::string::npos;
        size_t end = text.find("\r\n", line);
        if (end == std::string::npos) return std::string::npos;
        line = end + 2;
    }
}

}  // namespace

bool formDecode(const std::string& encoded, std::string& text) {
    text.clear();
    text.reserve(encoded.size());
    for (size_t i = 0; i < encoded.size(); ++i) {
        char c = encoded[i];
        if (isPlain(c)) {
            text += c;
        } else if (c == '+') {
            text += ' ';
        } else if (c == '%' && i + 2 < encoded.size() && hexDigit(encoded[i + 1]) >= 0 &&
                   hexDigit(encoded[i + 2]) >= 0) {
            text += static_cast<char>(hexDigit(encoded[i + 1]) * 16 + hexDigit(encoded[i + 2]));
            i += 2;
        } else {
            text.clear();
            return false;
        }
    }
    return true;
}

// request is emptied first and stays empty on each failure. action is written before the data is
// decoded, so it is already changed when kBodyNotEncoded is returned.
int readSubmissionBody(const std::string& body, IdAction& action, std::string& request) {
    request.clear();
    static const char kAction[] = "Action=";
    static const char kData[] = "&data=\r\n";
    const size_t actionLength = sizeof kAction - 1;
    const size_t dataLength = sizeof kData - 1;
    // The length test comes first so that the digit at index 7 can be read below. The fixed part
    // is 7 + 1 + 8 = 16 characters, and the encoded data starts at index 16; it may be empty.
    if (body.size() < actionLength + 1 + dataLength ||
        body.compare(0, actionLength, kAction) != 0 ||
        body.compare(actionLength + 1, dataLength, kData) != 0) {
        return kBodyNoAction;
    }
    const char digit = body[actionLength];
    if (digit < '0' || digit > '2') return kBodyBadAction;
    action = static_cast<IdAction>(digit - '0');
    if (!formDecode(body.substr(actionLength + 1 + dataLength), request)) return kBodyNotEncoded;
    return kBodyOk;
}

bool readIdEntryRecord(const std::string& text, IdEntryRecord& record) {
    // Drops anything from an earlier call. On failure the record may be partly filled, so its
    // content counts only when true is returned.
    record = IdEntryRecord{};
    const std::vector<Row>& all = rows();
    size_t at = 0;
    std::string action;
    for (size_t r = 0; r < all.size(); ++r) {
        const Row& row = all[r];
        if (!startsWith(text, at, row.label)) return false;
        at += std::char_traits<char>::length(row.label);
        // Rows 1 and 2 also have no field, but they carry values, which are stored by index below.
        if (row.field == nullptr && r != 1 && r != 2) continue;  // the two headings
        std::string value;
        if (row.multiLine) {
            const char* next = r + 1 < all.size() ? all[r + 1].label : nullptr;
            size_t end = multiLineEnd(text, at, next);
            if (end == std::string::npos) return false;
            // end is where the next label starts, so the CR LF before it is cut off: with at = 10
            // and end = 17 the value is the 5 characters from 10 to 14.
            value = text.substr(at, end - 2 - at);
            at = end;
        } else {
            size_t end = text.find("\r\n", at);
            if (end == std::string::npos) return false;
            value = text.substr(at, end - at);
            // The search above stops at the first CR LF pair, so a lone CR or LF can still be
            // inside the value; it is refused because the field is a single line.
            if (value.find('\n') != std::string::npos || value.find('\r') != std::string::npos) {
                return false;
            }
            at = end + 2;
        }
        if (r == 1) {
            action = value;
        } else if (r == 2) {
            record.confirmationCode = value;
        } else {
            record.fields.*row.field = value;
        }
    }
    if (at != text.size()) return false;
    // The names are compared exactly, including case, so "add" or "ADD " fails the whole record.
    if (action == "ADD") {
        record.action = IdAction::Add;
    } else if (action == "CONFIRM") {
        record.action = IdAction::Confirm;
    } else if (action == "REVOKE") {
        record.action = IdAction::Revoke;
    } else {
        return false;
    }
    return true;
}
