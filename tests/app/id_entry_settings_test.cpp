#include <gtest/gtest.h>

#include "app/id_entry.h"
#include "tests/signer/fixtures.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"

// The dialog starts from the entry settings and leaves what was submitted in them, even when the
// submission stopped at a check and the dialog was then cancelled.
TEST(IdEntrySettings, FieldsComeFromAndGoBackToTheSettings) {
    AppSettings s = testSettings(scratchFolder());
    const std::string id = writeTestKey(s.SigFolder, 2);
    s.DefZIPKeyFile = s.SigFolder + id + ".key";
    s.DefYourname = "Ann";
    s.DefCaddress = "Box 1\r\nTown";
    s.DefCemail = "";
    ui::ScriptedUi ui;
    ui.onDialog([&](ui::DialogModel& m) {
        auto& d = dynamic_cast<IdEntryDialog&>(m);
        EXPECT_EQ(d.fields.ownerName, "Ann");
        EXPECT_EQ(d.fields.contactAddress, "Box 1\r\nTown");
        EXPECT_EQ(d.entries, std::vector<std::string>{id});
        d.fields.ownerName = "Ann Smith \t";
        d.fields.webPage = "http://example.org/ ";
        d.submitIdEntry();  // stops: no contact e-mail
        return false;
    });
    EXPECT_FALSE(openIdEntryDialog(ui, s));
    EXPECT_EQ(ui.messages.back().title, "Contact Email is Required.");
    EXPECT_EQ(s.DefYourname, "Ann Smith");
    EXPECT_EQ(s.DefWebpage, "http://example.org/");
    EXPECT_EQ(s.DefCaddress, "Box 1\r\nTown");
}
