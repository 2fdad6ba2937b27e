// testkit id-submit: one submission of the ID entry dialog, with the settings of the settings store
// and the user's part given on the command line; every message is printed.
#include <cstdio>
#include <string>

#include "idserver/id_entry_dialog.h"
#include "idserver/submit_agreement.h"
#include "keystore/settings_location.h"
#include "platform/socket.h"
#include "tests/tools/testkit/testkit.h"
#include "web/web_settings.h"

namespace {

// Stands in for the user: each message, question or dialog that the ID entry dialog raises is
// answered at once from the command line, so a submission runs without input.
class CommandLineUi : public ui::Ui {
  public:
    explicit CommandLineUi(const testkit::Args& args) : args_(args) {}
    ui::Answer showMessage(const ui::Message& m) override {
        std::printf("message: %s\n%s\n", m.title.c_str(), m.text.c_str());
        if (m.buttons != ui::Buttons::YesNo) return ui::Answer::Ok;
        // Only the exact text "yes" agrees; without --answer a question is declined.
        return args_.get("answer", "no") == "yes" ? ui::Answer::Yes : ui::Answer::No;
    }
    bool runDialog(ui::DialogModel& model) override {
        auto* agreement = dynamic_cast<SubmitAgreementDialog*>(&model);
        // Dialogs of other types fail the cast and are refused without being counted. The first
        // agreement finds agreed_ at 0 and goes on; the next finds 1 and is refused, so the same
        // phrase is not offered again and again.
        if (!agreement || agreed_++ > 0) return false;  // a second showing means a wrong phrase
        agreement->passPhrase = args_.get("pass");
        agreement->accept();
        return true;
    }
    bool chooseSaveFile(ui::FileDialogRequest& request, ui::FileDialogResult& result) override {
        std::printf("save dialog: %s, %s.%s\n", request.title.c_str(), request.fileName.c_str(),
                    request.defaultExtension.c_str());
        // Without --save the file dialog counts as cancelled.
        if (!args_.has("save")) return false;
        result.paths = {args_.get("save")};
        return true;
    }

  private:
    // Held by reference, so the arguments must outlive this object; in submit() they do.
    const testkit::Args& args_;
    int agreed_ = 0;
};

int submit(const testkit::Args& args) {
    const std::string folder = args.at(0, "signature folder");
    const std::string id = args.get("id");
    std::string action = args.get("action", "add");
    IdEntryFields fields;
    fields.ownerName = args.get("name", "Test Owner");
    fields.contactEmail = args.get("email", "owner@example.org");
    fields.phone = args.get("phone", "");
    fields.comments = args.get("comments", "");

    // Sockets and web settings come before the dialog because nothing is handed on from these
    // calls: the submission depends on their having run.
    platform::startSockets();
    applyWebSettings(loadWebSettings(platform::SettingsKey::open(kSettingsRoot, kSettingsKeyPath)));
    CommandLineUi ui(args);
    IdEntryDialog dialog(ui, folder, folder + id + ".key", fields, loadIdServerSettings());
    if (!dialog.open()) return 1;
    // Any text other than "confirm" and "revoke" selects Add.
    dialog.chooseAction(action == "confirm"  ? IdAction::Confirm
                        : action == "revoke" ? IdAction::Revoke
                                             : IdAction::Add);
    // Both confirmations are plain fields of the dialog and have to be filled before
    // submitIdEntry() runs.
    dialog.confirmation1 = args.get("conf1", "");
    dialog.confirmation2 = args.get("conf2", "");
    dialog.submitIdEntry();
    // The outcome is told by these lines, not by the exit code: 1 is returned only when the dialog
    // does not open.
    std::printf("finished: %d\ntitle: %s\n", dialog.finished ? 1 : 0, dialog.title.c_str());
    return 0;
}

}  // namespace

TESTKIT_COMMAND("id-submit",
                "id-submit SIGFOLDER --id ID --pass TEXT [--action add|confirm|revoke] "
                "[--name N] [--email E] [--phone P] [--comments C] [--conf1 X --conf2 Y] "
                "[--answer yes|no] [--save FILE]: submits the signature's ID entry as the dialog "
                "does, with the submission settings of the settings store; prints every message",
                submit);
