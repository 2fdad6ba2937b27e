// The unnotarized signer information block that stands in for certificates in signed files.
#pragma once

#include <cstdio>
#include <string>

enum class SignerInformationForm {
    Windowed,  // other information trimmed at its end, "(none)" when empty, a blank line after it
    Console,   // other information as stored, one line end after it
};

// Results of writeSignerInformation.
inline constexpr int kSignerInformationWritten = 0;
inline constexpr int kSignerInformationCannotCreate = -1;
inline constexpr int kSignerInformationShortWrite = -2;

// The block with CR LF line ends.
std::string signerInformationBlock(const std::string& name, const std::string& otherInfo,
                                   SignerInformationForm form);

// Creates or truncates the file and writes the block; the file is closed in every case.
int writeSignerInformation(const std::string& path, const std::string& name,
                           const std::string& otherInfo,
                           SignerInformationForm form = SignerInformationForm::Windowed);

// Writes the same block to a stream opened for binary writing and closes it in every case.
int writeSignerInformation(FILE* file, const std::string& name, const std::string& otherInfo,
                           SignerInformationForm form);

// True when a file of that name exists.
bool fileExists(const std::string& path);

// The owner's other information as it is certified and shown: "Address:", "Phone: ", "Fax: ",
// "Email: " and "Web: " lines for the fields that hold more than white space, each ended by CR LF,
// except that a phone followed by a fax shares its line with it (two blanks between).
std::string composeOtherInformation(const std::string& address, const std::string& phone,
                                    const std::string& fax, const std::string& email,
                                    const std::string& web);
