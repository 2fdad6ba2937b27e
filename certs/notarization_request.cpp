/*
 * Builds the request in one growing string and signs it as it stands. The free texts are screened
 * for section markers first; then the lines are appended in the order the reader takes them,
 * because signText covers what has been appended so far. The signature words and the end marker
 * follow outside the signed part. The caller's string gets the text only after signing has
 * succeeded.
 */
#include "certs/notarization_request.h"

#include <cstdio>
#include <utility>

#include "crypto/signature_scheme.h"
#include "platform/time_text.h"

namespace {

const char kStartMarker[] = "-----Quorvane: Request for Digital Certificate-----\r\n";
const char kIdentityMarker[] = "-----Identity information to be notarized-----";
const char kPublicKeyMarker[] = "-----Public Key information-----";
const char kPublicKeyLine[] = "Public key:";
const char kExtraMarker[] = "-----Extra information NOT to include in certificate-----";
const char kSignedMarker[] = "-----Signed Above-----";
const char kEndMarker[] = "-----End of Request for Digital Certificate-----\r\n";

// A receiver finds the sections by these texts, so the free texts must not hold them.
bool holdsMarker(const std::string& text) {
    for (const char* marker :
         {kIdentityMarker, kPublicKeyMarker, kPublicKeyLine, kExtraMarker, kSignedMarker}) {
        // A marker counts wherever it stands, even inside a line: "My Public key: 12" is refused,
        // though the reader would count whole lines only.
        if (text.find(marker) != std::string::npos) return true;
    }
    return false;
}

std::string hexWord(uint32_t word) {
    // Eight digits and the final zero. Leading zeros are kept, so 255 becomes "000000FF"; the
    // reader insists on eight digits.
    char text[9];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(word));
    return text;
}

// 32 words, word 0 first, eight to a line.
void appendWordLines(std::string& out, const uint32_t* words) {
    for (int i = 0; i < 32; ++i) {
        out += hexWord(words[i]);
        // The eighth word is followed by CR LF directly, without a blank, which gives the 71
        // characters the reader requires of a line.
        out += (i % 8 == 7) ? "\r\n" : " ";
    }
}

}  // namespace

int buildNotarizationRequest(const SignatureKey& key, const char* signatureId, int32_t now,
                             const NotarizationRequestTexts& texts,
                             const uint8_t passPhraseCheck[8], std::string& request) {
    request.clear();
    if (holdsMarker(texts.otherInformation) || holdsMarker(texts.extraInformation)) {
        return kRequestMarkerInText;
    }
    std::string r;
    r += kStartMarker;
    r += "Date: " + formatUtcTime(now) + "\r\n";
    r += "Submit to: " + texts.notaryName + "\r\n";
    r += "Email Address: " + texts.notaryMailbox + "\r\n";
    r += "Requested by: " + texts.requesterName + "\r\n";
    r += "Please send certificate by Email to:\r\n";
    r += texts.certificateEmail + "\r\n";
    r += std::string(kIdentityMarker) + "\r\n";
    // No blank follows the colon here, unlike the lines above; the reader would take one as part
    // of the name.
    r += "Name:" + texts.certifiedName + "\r\n";
    r += texts.otherInformation + "\r\n";
    r += std::string(kPublicKeyMarker) + "\r\n";
    r += std::string("ID=") + signatureId + "\r\n";
    r += "Valid From: " + formatUtcTime(key.validFrom) + "\r\n";
    r += "        To: " + formatUtcTime(key.validTo) + "\r\n";
    r += std::string(kPublicKeyLine) + "\r\n";
    appendWordLines(r, key.modulus);
    // The check line has four words, 35 characters: valid-from, valid-to, then the eight check
    // bytes as two groups of four.
    r += hexWord(static_cast<uint32_t>(key.validFrom)) + " ";
    r += hexWord(static_cast<uint32_t>(key.validTo)) + " ";
    for (int i = 0; i < 8; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", passPhraseCheck[i]);
        r += pair;
        if (i == 3) r += ' ';
    }
    r += "\r\n";
    r += std::string(kExtraMarker) + "\r\n";
    r += texts.extraInformation + "\r\n";
    r += std::string(kSignedMarker) + "\r\n";

    uint32_t signature[32];
    // The signature takes in the CR LF after the marker line, so a receiver must cut the text at
    // the same place.
    if (signText(key, r.c_str(), static_cast<uint32_t>(now), 0xFFFFFFFFu, signature) != 0) {
        return kRequestSignFailed;
    }
    appendWordLines(r, signature);
    r += kEndMarker;
    request = std::move(r);
    return kRequestOk;
}
