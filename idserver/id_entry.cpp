/*
 * Builds the text of an ID entry request, checks the pair of confirmation numbers and encodes text
 * for a form submission. checkConfirmationNumbers trims and upper-cases the two numbers in place,
 * while confirmationCode hashes them exactly as given, so the check has to run first for
 * differently typed input to give the same code. That code appears in the idEntryRecord text only
 * for a Confirm action. formEncode produces the kind of encoded text that submissionBody places
 * after its action number.
 */
#include "idserver/id_entry.h"

#include "certs/signer_information.h"
#include "crypto/md5.h"

namespace {

bool isWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The value of the hexadecimal number a text begins with; false when it begins with none.
bool leadingHexValue(const std::string& text, uint32_t& value) {
    if (text.empty() || !isHex(text[0])) return false;
    uint32_t v = 0;
    // Stops at the first non-hex character, so "1F-2" gives 0x1F; beyond eight digits the leading
    // ones shift out of the 32 bits.
    for (size_t i = 0; i < text.size() && isHex(text[i]); ++i) {
        char c = text[i];
        // Setting bit 0x20 folds upper case to lower: 'B' becomes 'b', giving 1 + 10 = 11.
        int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    value = v;
    return true;
}

const char* actionName(IdAction action) {
    switch (action) {
        case IdAction::Add: return "ADD";
        case IdAction::Confirm: return "CONFIRM";
        case IdAction::Revoke: return "REVOKE";
    }
    return "ADD";
}

}  // namespace

std::string trimEnd(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && isWhite(text[end - 1])) --end;
    return text.substr(0, end);
}

std::string trimBoth(const std::string& text) {
    size_t start = 0;
    while (start < text.size() && isWhite(text[start])) ++start;
    // For all-white text start equals the size, where substr still returns an empty string.
    return trimEnd(text.substr(start));
}

std::string idEntryRecord(const IdEntryFields& f, IdAction action,
                          const std::string& confirmationCode) {
    const std::string end = "\r\n";
    std::string r = "#Information for QVN ID Server#\r\n";
    r += std::string("$Action: ") + actionName(action) + end;
    // The $Conf line is written for every action, with an empty value unless confirming.
    r += "$Conf: " + (action == IdAction::Confirm ? confirmationCode : std::string()) + end;
    r += "$Name: " + f.ownerName + end;
    r += "$Address:\r\n" + f.address + end;
    r += "$Tel: " + f.phone + end;
    r += "$Fax: " + f.fax + end;
    r += "$Email: " + f.email + end;
    r += "$Web: " + f.webPage + end;
    r += "$List of Signed Files:\r\n" + f.signedFiles + end;
    r += "#Contact Information#\r\n";
    r += "$C_Name: " + f.contactName + end;
    r += "$C_Address:\r\n" + f.contactAddress + end;
    r += "$C_Tel: " + f.contactPhone + end;
    r += "$C_Fax: " + f.contactFax + end;
    r += "$C_Email: " + f.contactEmail + end;
    r += "$Comments:\r\n" + f.comments + end;
    return r;
}

std::string idEntryOtherInformation(const IdEntryFields& f) {
    return composeOtherInformation(f.address, f.phone, f.fax, f.email, f.webPage);
}

ConfirmationCheck checkConfirmationNumbers(std::string& first, std::string& second, int64_t modulus,
                                           int64_t residue) {
    // The caller's strings are rewritten even when the result is BadFormat.
    for (std::string* n : {&first, &second}) {
        *n = trimBoth(*n);
        for (char& c : *n) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
    }
    uint32_t high = 0, low = 0;
    if (first.size() != 8 || second.size() != 8 || !leadingHexValue(first, high) ||
        !leadingHexValue(second, low)) {
        return ConfirmationCheck::BadFormat;
    }
    // Keeps a zero divisor away from the remainder below.
    if (modulus <= 0) return ConfirmationCheck::Inconsistent;
    // The first number is the high half: "00000001" and "00000002" give 4294967298, which modulo 7
    // leaves 6. A first number from "80000000" up makes the value negative, and its remainder zero
    // or negative.
    const int64_t value = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
    return value % modulus == residue ? ConfirmationCheck::Ok : ConfirmationCheck::Inconsistent;
}

std::string confirmationCode(const uint8_t constant[8], const std::string& signatureId,
                             const std::string& first, const std::string& second) {
    // The explicit length keeps zero bytes inside the constant.
    std::string input(reinterpret_cast<const char*>(constant), 8);
    input += signatureId + first + second;
    uint8_t digest[16];
    md5Digest(input.data(), input.size(), digest);
    static const char kHex[] = "0123456789ABCDEF";
    std::string code;
    // Half of the digest is used, giving 16 hex characters.
    for (int i = 0; i < 8; ++i) {
        code += kHex[digest[i] >> 4];
        code += kHex[digest[i] & 15];
    }
    return code;
}

int formEncode(const std::string& text, std::string& output) {
    static const char kHex[] = "0123456789ABCDEF";
    // Clearing comes first, so text and output must be different strings.
    output.clear();
    // Unsigned bytes keep c >> 4 within 0 to 15 for values above 0x7F.
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // Tested before appending, so an exact fit passes and no partial escape is left; -1 marks
        // the overflow, whereas empty text returns 0.
        if (output.size() + (plain || c == ' ' ? 1 : 3) > kMaxEncodedLength) {
            output.clear();
            return -1;
        }
        if (plain) {
            output += static_cast<char>(c);
        } else if (c == ' ') {
            output += '+';
        } else {
            output += '%';
            // High nibble first: a carriage return becomes %0D.
            output += kHex[c >> 4];
            output += kHex[c & 15];
        }
    }
    return static_cast<int>(output.size());
}

std::string submissionBody(IdAction action, const std::string& encodedRequest) {
    return "Action=" + std::to_string(static_cast<int>(action)) + "&data=\r\n" + encodedRequest;
}
