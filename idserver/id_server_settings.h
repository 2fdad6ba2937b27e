// Settings of the ID-server submission: values of the windowed signer's settings key. Nothing in
// the system writes them; a value that is missing, of another type, empty or malformed gives its
// default.
//
//   IdSubmitUrl         text     "http://ids.brantoval.example/cgi-bin/submitid.cgi"
//   IdSubmitPort        integer  80 (values outside 1 to 65535 give the default)
//   NotaryMailbox       text     the mailbox of the maker's digital notary
//   IdServerMailbox     text     where saved entries are mailed
//   MakerPostalAddress  text     the maker's postal address, its lines joined by CR LF
//   ConfirmConstant     text     16 hexadecimal digits: the 8 bytes that open a confirmation code
//   ConfirmModulus      text     decimal: the modulus of the confirmation-number check (> 0)
//   ConfirmResidue      text     decimal: the residue the two numbers must leave
#pragma once

#include <cstdint>
#include <string>

inline constexpr const char* kIdSubmitUrlValue = "IdSubmitUrl";
inline constexpr const char* kIdSubmitPortValue = "IdSubmitPort";
inline constexpr const char* kNotaryMailboxValue = "NotaryMailbox";
inline constexpr const char* kIdServerMailboxValue = "IdServerMailbox";
inline constexpr const char* kMakerPostalAddressValue = "MakerPostalAddress";
inline constexpr const char* kConfirmConstantValue = "ConfirmConstant";
inline constexpr const char* kConfirmModulusValue = "ConfirmModulus";
inline constexpr const char* kConfirmResidueValue = "ConfirmResidue";

inline constexpr const char* kDefaultIdSubmitUrl =
    "http://ids.brantoval.example/cgi-bin/submitid.cgi";
inline constexpr int32_t kDefaultIdSubmitPort = 80;
inline constexpr const char* kDefaultNotaryMailbox = "notary@brantoval.example";
inline constexpr const char* kDefaultIdServerMailbox = "idserver@brantoval.example";
inline constexpr const char* kDefaultMakerPostalAddress =
    "Brantoval Corporation\r\nP.O. Box 1200\r\nExample City, EX 00000";
inline constexpr const char* kDefaultConfirmConstant = "3A71C4E09B2D58F6";
inline constexpr int64_t kDefaultConfirmModulus = 1000003;
inline constexpr int64_t kDefaultConfirmResidue = 271828;

struct IdServerSettings {
    std::string submitUrl = kDefaultIdSubmitUrl;
    uint16_t submitPort = kDefaultIdSubmitPort;
    std::string notaryMailbox = kDefaultNotaryMailbox;
    std::string idServerMailbox = kDefaultIdServerMailbox;
    std::string makerPostalAddress = kDefaultMakerPostalAddress;
    uint8_t confirmConstant[8] = {};
    int64_t confirmModulus = kDefaultConfirmModulus;
    int64_t confirmResidue = kDefaultConfirmResidue;

    IdServerSettings();
};

// Reads the eight values from the settings key.
IdServerSettings loadIdServerSettings();

// Parses 16 hexadecimal digits into 8 bytes, first digits first; false for anything else.
bool parseConfirmConstant(const std::string& text, uint8_t bytes[8]);
// Parses a decimal number without sign or blanks; false for anything else or on overflow.
bool parseDecimal(const std::string& text, int64_t& value);
