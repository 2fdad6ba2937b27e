// Opening the ID entry dialog from the windowed signer: the entry fields come from the settings
// and go back into them.
#pragma once

#include "idserver/id_entry_dialog.h"
#include "signer/app_settings.h"
#include "ui/ui.h"

// The entry settings as fields, and back.
IdEntryFields idEntryFieldsOf(const AppSettings& settings);
void storeIdEntryFields(const IdEntryFields& fields, AppSettings& settings);

// Opens the ID entry dialog with the current signature preselected, as the steps window's Submit
// button and the end of signature generation do. True when it closed after a submission (or a
// saved entry); the fields submitted are in the settings either way.
bool openIdEntryDialog(ui::Ui& ui, AppSettings& settings, IdEntryPoster post = {});
