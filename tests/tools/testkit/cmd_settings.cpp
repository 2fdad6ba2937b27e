// testkit settings: reads and writes values of the settings store as the programs see it.
#include <cstdio>

#include "platform/settings.h"
#include "tests/tools/testkit/testkit.h"

namespace {

// The comparison is case-sensitive, and a name that matches none of the three, "HKCU" included,
// gives CurrentUser.
platform::RootKey rootOf(const std::string& name) {
    if (name == "HKLM") return platform::RootKey::LocalMachine;
    if (name == "HKCR") return platform::RootKey::ClassesRoot;
    if (name == "HKU") return platform::RootKey::Users;
    return platform::RootKey::CurrentUser;
}

// settings get|set|delete KEYPATH NAME [--text T | --number N] [--root HKCU|HKLM|HKCR|HKU]
int run(const testkit::Args& args) {
    std::string verb = args.at(0, "get, set, delete or delete-key");
    std::string path = args.at(1, "key path");
    platform::RootKey root = rootOf(args.get("root", "HKCU"));
    // Handled before the value name is read, because delete-key takes two words and at(2) would
    // end the program for want of a third.
    if (verb == "delete-key") return platform::deleteSettingsKey(root, path) ? 0 : 1;
    std::string name = args.at(2, "value name");
    if (verb == "get") {
        platform::SettingsKey key = platform::SettingsKey::open(root, path);
        std::string text;
        int32_t number = 0;
        // Text is tried first and a number only when that fails; the printed prefix tells the
        // caller which kind was stored, so a stored 5 prints "number:5".
        if (key.readText(name, text, 1u << 20)) {
            std::printf("text:%s\n", text.c_str());
        } else if (key.readNumber(name, number)) {
            std::printf("number:%ld\n", static_cast<long>(number));
        } else {
            std::printf("absent\n");
            return 1;
        }
        return 0;
    }
    if (verb == "set") {
        platform::SettingsKey key = platform::SettingsKey::create(root, path);
        // --number wins when both options are given, and "--number 0x10" writes 16. Without it
        // --text is required, since get without a fallback exits with code 2.
        bool ok = args.has("number")
                      ? key.writeNumber(name, static_cast<int32_t>(args.getNumber("number")))
                      : key.writeText(name, args.get("text"));
        return ok ? 0 : 1;
    }
    if (verb == "delete") return platform::SettingsKey::open(root, path).deleteValue(name) ? 0 : 1;
    // Does not return, so no return statement follows. An unknown verb gets here only when three
    // words were given.
    testkit::fail("unknown settings verb " + verb);
}

}  // namespace

TESTKIT_COMMAND("settings",
                "settings get|set|delete KEYPATH NAME [--text T | --number N] [--root HKCU|HKLM] "
                "| settings delete-key KEYPATH",
                run);
