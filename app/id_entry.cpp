#include "app/id_entry.h"

#include "signer/signer_information_settings.h"

IdEntryFields idEntryFieldsOf(const AppSettings& s) {
    IdEntryFields f;
    f.ownerName = s.DefYourname;
    f.address = s.DefAddress;
    f.phone = s.DefPhone;
    f.fax = s.DefFax;
    f.email = s.DefEmail;
    f.webPage = s.DefWebpage;
    f.signedFiles = s.DefUrllist;
    f.contactName = s.DefCname;
    f.contactEmail = s.DefCemail;
    f.contactPhone = s.DefCphone;
    f.contactFax = s.DefCfax;
    f.contactAddress = s.DefCaddress;
    return f;
}

void storeIdEntryFields(const IdEntryFields& f, AppSettings& s) {
    s.DefYourname = f.ownerName;
    s.DefAddress = f.address;
    s.DefPhone = f.phone;
    s.DefFax = f.fax;
    s.DefEmail = f.email;
    s.DefWebpage = f.webPage;
    s.DefUrllist = f.signedFiles;
    s.DefCname = f.contactName;
    s.DefCemail = f.contactEmail;
    s.DefCphone = f.contactPhone;
    s.DefCfax = f.contactFax;
    s.DefCaddress = f.contactAddress;
}

bool openIdEntryDialog(ui::Ui& ui, AppSettings& settings, IdEntryPoster post) {
    IdEntryFields stored = idEntryFieldsOf(settings);
    IdEntryDialog dialog(ui, settings.SigFolder, settings.DefZIPKeyFile, stored,
                         loadIdServerSettings(), std::move(post));
    bool done = dialog.open() && ui.runDialog(dialog) && dialog.finished;
    // The other settings are written only at exit, so taking the fields back here is as good as
    // storing them at each submission; the signer information made of them is stored at once.
    storeIdEntryFields(stored, settings);
    composeSignerInformation(settings);
    return done;
}
