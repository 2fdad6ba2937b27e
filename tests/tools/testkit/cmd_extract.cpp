// testkit extract: unpacks an installer payload as the installer does, answering every message
// with OK and printing it.
#include <cstdio>

#include "install/payload_reader.h"
#include "install/uninstall_script.h"
#include "tests/tools/testkit/testkit.h"

namespace {

class PrintingUi : public ui::Ui {
  public:
    ui::Answer showMessage(const ui::Message& message) override {
        std::printf("message: [%s] %s\n", message.title.c_str(), message.text.c_str());
        return ui::Answer::Ok;
    }
};

// extract SETUPDIR INSTALLDIR [--script FILE]
int run(const testkit::Args& args) {
    std::string setupFolder = args.at(0, "setup folder");
    std::string installFolder = args.at(1, "install folder");
    install::UninstallScript script;
    if (args.has("script")) {
        script = install::UninstallScript::create(args.get("script"));
        if (!script.isOpen()) testkit::fail("cannot create the script " + args.get("script"));
    }
    PrintingUi ui;
    int result = install::ExtractPayload(ui, nullptr, setupFolder, install::kPayloadName,
                                         installFolder, script.isOpen() ? &script : nullptr);
    script.close();
    std::printf("result: %d\n", result);
    return result;
}

}  // namespace

TESTKIT_COMMAND("extract", "extract SETUPDIR INSTALLDIR [--script FILE]", run);
