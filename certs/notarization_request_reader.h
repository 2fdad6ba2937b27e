// Reading a notarization request as the notary receiving it does: the sections found by their
// markers, the key and the signature words. The signature itself is checked by the caller with
// verifyText over signedText.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kRequestReadOk = 0;
inline constexpr int kRequestNoStart = -1;       // the text does not begin with the start marker
inline constexpr int kRequestMarkers = -2;       // a marker missing, doubled or out of order
inline constexpr int kRequestBadLine = -3;       // a fixed line missing or of the wrong form
inline constexpr int kRequestBadWords = -4;      // key, validity or signature words unreadable
inline constexpr int kRequestTrailingText = -5;  // text after the end marker

struct NotarizationRequestContent {
    std::string dateText;  // line 2 after "Date: "
    std::string notaryName;
    std::string notaryMailbox;
    std::string requesterName;
    std::string certificateEmail;
    std::string certifiedName;
    std::string otherInformation;  // as the writer was given it
    std::string signatureId;
    std::string validFromText, validToText;  // lines 13 and 14 after their labels
    uint32_t modulus[32] = {};
    int32_t validity[2] = {};  // from the validity and check line
    uint8_t passPhraseCheck[8] = {};
    std::string extraInformation;  // as the writer was given it
    std::string signedText;        // lines 1 to 20
    uint32_t signature[32] = {};
};

// Reads a request written by buildNotarizationRequest: CR LF line ends, each marker once and in
// order, nothing after the end marker. Returns kRequestReadOk or one of the codes above.
int readNotarizationRequest(const std::string& text, NotarizationRequestContent& content);
