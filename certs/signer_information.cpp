/*
 * Lays out the signer information block, writes it to a file, and joins contact details into one
 * text. The overload taking a path only opens the file; the one taking a FILE* builds the whole
 * block in memory, writes it with one call and closes the file whatever the outcome.
 */
#include "certs/signer_information.h"

#include <cstdio>

#include "platform/files.h"

namespace {

std::string withoutTrailingWhiteSpace(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' ||
                       text[end - 1] == '\n' || text[end - 1] == '\v' || text[end - 1] == '\f')) {
        --end;
    }
    return text.substr(0, end);
}

}  // namespace

int writeSignerInformation(const std::string& path, const std::string& name,
                           const std::string& otherInfo, SignerInformationForm form) {
    // Binary mode keeps the CR LF pairs as they are on Windows. An existing file is emptied at
    // once, so a failed write does not leave the old contents.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return kSignerInformationCannotCreate;
    // Ownership of the file passes on here: the other overload closes it, and callers of that one
    // must not close it again.
    return writeSignerInformation(file, name, otherInfo, form);
}

std::string signerInformationBlock(const std::string& name, const std::string& otherInfo,
                                   SignerInformationForm form) {
    std::string block =
        "-----Signer Information (Not notarized)-----V.1.0-----\r\nName:" + name + "\r\n";
    if (form == SignerInformationForm::Windowed) {
        // Trimming first makes the ending uniform: "Tel 5" with or without its own CR LF is
        // followed by exactly one empty line, and text of white space alone becomes "(none)". The
        // other form inserts the text untouched.
        std::string other = withoutTrailingWhiteSpace(otherInfo);
        block += other.empty() ? std::string("(none)") : other;
        block += "\r\n\r\n";
    } else {
        block += otherInfo + "\r\n";
    }
    return block + "-----End Signer Information-----\r\n";
}

int writeSignerInformation(FILE* file, const std::string& name, const std::string& otherInfo,
                           SignerInformationForm form) {
    const std::string block = signerInformationBlock(name, otherInfo, form);
    bool complete = std::fwrite(block.data(), 1, block.size(), file) == block.size();
    // Buffered data may reach the disk only on closing, so an error here also counts as a short
    // write.
    if (std::fclose(file) != 0) complete = false;
    return complete ? kSignerInformationWritten : kSignerInformationShortWrite;
}

bool fileExists(const std::string& path) { return platform::fileExists(path); }

namespace {
bool blankText(const std::string& s) {
    return s.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}
}  // namespace

std::string composeOtherInformation(const std::string& address, const std::string& phone,
                                    const std::string& fax, const std::string& email,
                                    const std::string& web) {
    std::string info;
    if (!blankText(address)) info += "Address:\r\n" + address + "\r\n";
    // Phone and fax share a line when both are given, as in "Phone: 12  Fax: 34"; without a fax
    // number the phone entry ends the line itself.
    if (!blankText(phone)) info += "Phone: " + phone + (blankText(fax) ? "\r\n" : "  ");
    if (!blankText(fax)) info += "Fax: " + fax + "\r\n";
    if (!blankText(email)) info += "Email: " + email + "\r\n";
    if (!blankText(web)) info += "Web: " + web + "\r\n";
    return info;
}
