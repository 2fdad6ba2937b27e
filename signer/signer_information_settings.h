// The signer information of unnotarized signatures: composed from the owner's entry fields and
// stored at once, since the console signer reads it while the windowed signer runs.
#pragma once

#include "signer/app_settings.h"

// Sets UnnotaName and UnnotaXinfo from DefYourname and the address, phone, fax, e-mail and web
// fields, and stores both; false when the store cannot be written.
bool composeSignerInformation(AppSettings& settings);
