// The ID entry: the fields a user submits to the Signature ID Server, the record they make, the
// confirmation code, and the form encoding of a submission.
#pragma once

#include <cstdint>
#include <string>

enum class IdAction { Add = 0, Confirm = 1, Revoke = 2 };

// The fields of the ID entry dialog. Multi-line fields hold CR LF line ends.
struct IdEntryFields {
    std::string ownerName;
    std::string address;
    std::string phone;
    std::string fax;
    std::string email;
    std::string webPage;
    std::string signedFiles;  // one URL a line
    std::string contactName;
    std::string contactEmail;
    std::string contactPhone;
    std::string contactFax;
    std::string contactAddress;
    std::string comments;
};

// Removes blanks, tabs, CR, LF, vertical tabs and form feeds at the end, or at both ends.
std::string trimEnd(const std::string& text);
std::string trimBoth(const std::string& text);

// The record carried in the request's extra information, CR LF line ends throughout.
// confirmationCode is written only for IdAction::Confirm.
std::string idEntryRecord(const IdEntryFields& fields, IdAction action,
                          const std::string& confirmationCode);

// The other information to be certified, by the rule the signer information shares.
std::string idEntryOtherInformation(const IdEntryFields& fields);

// Results of checkConfirmationNumbers.
enum class ConfirmationCheck { Ok, BadFormat, Inconsistent };

// Trims and upper-cases both numbers in place, then checks that each is 8 characters that begin
// with a hexadecimal number and that (first << 32 | second), a signed 64-bit value, leaves residue
// modulo modulus.
ConfirmationCheck checkConfirmationNumbers(std::string& first, std::string& second, int64_t modulus,
                                           int64_t residue);

// The first 8 bytes of MD5(constant, signature ID, first, second) as 16 upper-case hex digits.
std::string confirmationCode(const uint8_t constant[8], const std::string& signatureId,
                             const std::string& first, const std::string& second);

inline constexpr size_t kMaxEncodedLength = 20000;

// Form-encodes text into output: letters and digits pass, a blank becomes "+", every other byte
// "%" and two upper-case hex digits. Returns the output length, or -1 (output empty) when it would
// exceed kMaxEncodedLength characters.
int formEncode(const std::string& text, std::string& output);

// "Action=" digit "&data=" CR LF, then the encoded request.
std::string submissionBody(IdAction action, const std::string& encodedRequest);
