/*
 * Rebuilds the two unnotarized signer settings from the owner's entry fields and passes on whether
 * storing them succeeded.
 */
#include "signer/signer_information_settings.h"

#include "certs/signer_information.h"
#include "signer/stored_settings.h"

bool composeSignerInformation(AppSettings& s) {
    s.UnnotaName = s.DefYourname;
    s.UnnotaXinfo =
        composeOtherInformation(s.DefAddress, s.DefPhone, s.DefFax, s.DefEmail, s.DefWebpage);
    return storeSettingsNow(s, {&AppSettings::UnnotaName, &AppSettings::UnnotaXinfo});
}
