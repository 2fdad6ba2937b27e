/*
 * Turns a help topic number into a section anchor of the guide, and a guide path plus topic into a
 * file address. helpGuideAddress encodes the path byte by byte and then appends the anchor from
 * helpGuideSection.
 */
#include "signer/help_guide.h"

#include <cstdio>

#include "signer/help_topics.h"

namespace {

// The save dialog of Sign Other Files, whose topic number its builder (above this layer) names.
constexpr int kSignedFileSaveTopic = 131221;

}  // namespace

const char* helpGuideSection(int topic) {
    switch (topic) {
        case kHelpStepsWindow: return "steps-window";
        case kHelpSigningWindow: return "signing-window";
        case kHelpCertificateViewer: return "notary-certificates";
        case kHelpSerialNumber: return "serial-number";
        case kHelpFolderPicker: return "folder-picker";
        case kHelpSignatureFolder: return "signature-folder";
        case kHelpSelectSignature: return "select-signature";
        case kHelpPassPhrase: return "pass-phrase";
        case kHelpUnnotarizedInformation: return "unnotarized-information";
        case kHelpAbout: return "about";
        case kHelpVerifier: return "verify-signature";
        case kHelpValidityPeriod: return "validity-period";
        case kHelpEntropy: return "mouse-entropy";
        case kHelpGenerationStatus: return "generation-status";
        case kHelpGenerationSummary: return "generation-summary";
        case kHelpSelfExtractorOptions: return "self-extractor-options";
        case kHelpSelfInstallerOptions: return "self-installer-options";
        case kSignedFileSaveTopic: return "sign-other-files";
        // Covers kHelpContents and every number without a case, so callers always get an anchor
        // and never null.
        default: return "contents";
    }
}

std::string helpGuideAddress(const std::string& guidePath, int topic) {
    std::string address = "file://";
    // A drive path gets the third slash of a local file address; a Unix path has its own.
    if (guidePath.empty() || guidePath[0] != '/') address += '/';
    // Bytes are taken as unsigned so that those above 127 print as two hex digits: 0xC3 gives
    // "%C3". A negative char would widen to FFFFFFC3 and be cut off to "%FF".
    for (unsigned char c : guidePath) {
        if (c == '\\') c = '/';
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/' || c == ':';
        if (plain) {
            address += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the terminating zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            address += escaped;
        }
    }
    // The separator is added after encoding. A '#' within the path has become "%23" by then, so it
    // cannot be taken for the start of the anchor.
    return address + "#" + helpGuideSection(topic);
}
