/*
 * Reads the verifier's two settings and builds from them the list of trusted notaries and the
 * directory address of a signature ID. Failures do not stop the program: they end up in
 * TrustedNotaries::problem, which the window shows beside the source.
 */
#include "checker/checker_settings.h"

#include <cstdlib>

#include "verify/maker_notary.h"

CheckerSettings loadCheckerSettings(const platform::SettingsKey& key) {
    CheckerSettings s;
    key.readText(kIdLookupUrlValue, s.idLookupUrl);
    key.readText(kTrustedListValue, s.trustedList);
    return s;
}

TrustedNotaries loadTrustedNotaries(const CheckerSettings& settings) {
    TrustedNotaries t;
    if (settings.trustedList.empty()) {
        // A variable that is set but empty counts as not set.
        const char* replaced = std::getenv(kMakerNotaryEnvironment);
        t.source = replaced != nullptr && *replaced != '\0'
                       ? std::string("the maker's notary of ") + replaced
                       : "the maker's notary, Brantoval Digital Notary (built in)";
        std::string why;
        if (!makerNotary(t.list, why)) {
            t.list = TrustedList();
            t.problem = why;
        }
        return t;
    }
    t.source = settings.trustedList;
    int badLine = 0;
    switch (readTrustedList(settings.trustedList, t.list, badLine)) {
        case kTrustedListRead: break;
        case kTrustedListBadLine:
            // Entries read before the bad line are dropped too, so a faulty file is not trusted in
            // part.
            t.list = TrustedList();
            t.problem = "line " + std::to_string(badLine) + " is not a signature ID";
            break;
        default: t.problem = "it cannot be read"; break;
    }
    return t;
}

// Trailing slashes are removed first, so an address ending in "/" or "//" gives the same result as
// one without.
std::string idLookupAddress(const std::string& lookupUrl, const std::string& signatureId) {
    std::string address = lookupUrl;
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address + "/id/" + signatureId;
}
