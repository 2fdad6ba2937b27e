// testkit window-sign: signs files with the windowed signer's Sign Other Files, as a user of an
// open signing window would, one after the other with one unlock; then writes the settings as the
// program's exit does.
#include <cstdio>
#include <string>

#include "app/signing_window_context.h"
#include "platform/path_utils.h"
#include "keystore/settings_location.h"
#include "packaging/sign_other_files.h"
#include "signer/app_settings.h"
#include "signer/stored_settings.h"
#include "tests/tools/testkit/testkit.h"

namespace {

// Answers as the user of the window: the pass phrase, the file to sign, the output's name.
class UserAnswers : public ui::Ui {
  public:
    std::string passPhrase, input, output;
    std::string lastMessage;

    ui::Answer showMessage(const ui::Message& message) override {
        lastMessage = message.text;
        return ui::Answer::No;
    }
    bool askPassPhrase(const std::string&, std::string& typed) override {
        typed = passPhrase;
        return true;
    }
    bool chooseOpenFile(ui::FileDialogRequest&, ui::FileDialogResult& result) override {
        result.paths = {input};
        return true;
    }
    bool chooseSaveFile(ui::FileDialogRequest&, ui::FileDialogResult& result) override {
        result.paths = {output};
        result.checkBoxState = false;
        return true;
    }
};

// window-sign KEYFILE --pass TEXT --count N INPUT OUTFOLDER: outputs OUTFOLDER/<prefix>N.bin
int run(const testkit::Args& args) {
    const std::string keyFile = args.at(0, "key file");
    const std::string input = args.at(1, "input file");
    const std::string outFolder = withTrailingSeparator(args.at(2, "output folder"));
    const int64_t count = args.getNumber("count", 1);
    const std::string prefix = args.get("prefix", "window");

    // Every folder the output folder; the values signing reads as the program's start-up reads
    // them (its folders would lie beside this tool).
    AppSettings settings;
    settings.homeFolder = settings.UserProfDir = settings.TestDir = outFolder;
    settings.workFolder = settings.systemTempFolder = outFolder;
    settings.SigFolder = folderOfPath(keyFile);
    settings.DefZIPKeyFile = keyFile;
    {
        const platform::SettingsKey key =
            platform::SettingsKey::open(kSettingsRoot, kSettingsKeyPath);
        loadStoredSetting(key, settings, &AppSettings::SerialNumber, 1);
        loadStoredSetting(key, settings, &AppSettings::DefYourname, "");
    }

    UserAnswers answers;
    answers.passPhrase = args.get("pass");
    answers.input = input;
    SigningWindow window(answers, settings);
    window.open();
    int failed = 0;
    for (int64_t n = 1; n <= count; ++n) {
        answers.output = outFolder + prefix + std::to_string(n) + ".bin";
        answers.lastMessage.clear();
        signOtherFiles(packagingContextOf(window));
        if (window.statusText != "File is successfully signed.") {
            std::fprintf(stderr, "testkit: %s: %s %s\n", answers.output.c_str(),
                         window.statusText.c_str(), answers.lastMessage.c_str());
            ++failed;
        }
    }
    saveSettings(settings);
    return failed == 0 ? 0 : 1;
}

}  // namespace

TESTKIT_COMMAND("window-sign",
                "window-sign KEYFILE INPUT OUTFOLDER --pass TEXT [--count N] [--prefix P]: signs "
                "INPUT N times in one signing window (OUTFOLDER/<P>1.bin ...), then writes the "
                "settings as the windowed signer's exit does",
                run);
