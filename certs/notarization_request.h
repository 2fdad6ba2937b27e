// The notarization request: a text asking a digital notary to certify a signature, signed with the
// very key it names.
#pragma once

#include <cstdint>
#include <string>

#include "crypto/signature_key.h"

inline constexpr int kRequestOk = 0;
inline constexpr int kRequestSignFailed = -1;    // the key could not sign the text
inline constexpr int kRequestMarkerInText = -2;  // a text holds one of the request's marker lines

// The texts a request is made of. Each is inserted unchanged; otherInformation and extraInformation
// are blocks of lines that may end in CR LF themselves.
struct NotarizationRequestTexts {
    std::string notaryName;
    std::string notaryMailbox;
    std::string requesterName;
    std::string certificateEmail;  // where the certificate is to be sent
    std::string certifiedName;
    std::string otherInformation;  // to be certified besides the name
    std::string extraInformation;  // for the notary only, never in the certificate
};

// Writes the request for key (its private part loaded) with CR LF line ends, dated now (seconds
// since 1970, UTC), and signs everything through the "-----Signed Above-----" line with signText
// (a = now, b = all bits set). passPhraseCheck is bytes 8 to 15 of the pass-phrase digest.
// Returns kRequestOk with the text in request; otherwise request is empty: kRequestSignFailed, or
// kRequestMarkerInText when a text holds a marker line that a receiver finds the sections by.
int buildNotarizationRequest(const SignatureKey& key, const char* signatureId, int32_t now,
                             const NotarizationRequestTexts& texts,
                             const uint8_t passPhraseCheck[8], std::string& request);
