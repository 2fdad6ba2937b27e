// testkit uninstall: runs an uninstall script in one of its two modes.
#include <cstdio>

#include "install/uninstall_script.h"
#include "tests/tools/testkit/testkit.h"

namespace {

// uninstall SCRIPT --mode 0|1
int run(const testkit::Args& args) {
    std::string path = args.at(0, "script");
    int mode = static_cast<int>(args.getNumber("mode"));
    install::UninstallScript script = install::UninstallScript::openForReading(path);
    if (!script.isOpen()) testkit::fail("cannot open the script " + path);
    int result = install::RunUninstallScript(script, mode);
    std::printf("result: %d\n", result);
    return result;
}

}  // namespace

TESTKIT_COMMAND("uninstall", "uninstall SCRIPT --mode 0|1", run);
