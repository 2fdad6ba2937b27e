// testkit uninstall: runs an uninstall script in one of its two modes, within the places this
// product's installer writes to; entries outside them are named on standard error.
#include <cstdio>

#include "install/installer.h"
#include "install/uninstall_script.h"
#include "tests/tools/testkit/testkit.h"

namespace {

// uninstall SCRIPT --mode 0|1
int run(const testkit::Args& args) {
    std::string path = args.at(0, "script");
    int mode = static_cast<int>(args.getNumber("mode"));
    install::UninstallScript script = install::UninstallScript::openForReading(path);
    if (!script.isOpen()) testkit::fail("cannot open the script " + path);
    install::InstallerSystem system;
    install::ScriptActions actions;
    int result = install::RunUninstallScript(script, mode,
                                             install::productScriptScope(system, path), actions);
    for (const std::string& line : actions.skipped)
        std::fprintf(stderr, "skipped: %s\n", line.c_str());
    std::printf("result: %d\nskipped: %s\n", result,
                std::to_string(actions.skipped.size()).c_str());
    return result;
}

}  // namespace

TESTKIT_COMMAND("uninstall", "uninstall SCRIPT --mode 0|1", run);
