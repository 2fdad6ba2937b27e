// vanecheck: the verifier window. Checks the file named on the command line (the file manager's
// "Verify signature" passes it), or one chosen or dropped on the window.
#include <windows.h>

#include <ole2.h>
#include <shellapi.h>

#include <exception>
#include <string>
#include <vector>

#include "checker/check_window.h"
#include "checker/checker_settings.h"
#include "checker/command_line.h"
#include "checker/win32/check_window_view.h"
#include "keystore/settings_location.h"
#include "signer/help_guide.h"
#include "signer/help_topics.h"
#include "ui/win32/progress_bar.h"
#include "ui/win32/win32_ui.h"

namespace {

std::string utf8(const wchar_t* wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return "";
    std::string text(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), n, nullptr, nullptr);
    text.resize(static_cast<size_t>(n - 1));
    return text;
}

// The arguments after the program's name, in UTF-8 whatever the code page.
std::vector<std::string> arguments() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; words != nullptr && i < count; ++i) args.push_back(utf8(words[i]));
    if (words != nullptr) LocalFree(words);
    return args;
}

// The program's own folder, with its separator: the guide and the help file lie beside it.
std::string programFolder() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    std::string folder = utf8(path);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const CheckerOptions options = parseCheckerCommandLine(arguments());
    if (options.help || options.version || !options.problem.empty()) {
        const std::string text = !options.problem.empty()
                                     ? "vanecheck: " + options.problem + "\n\n" + kCheckerUsageText
                                 : options.version ? kCheckerVersionText
                                                   : kCheckerUsageText;
        MessageBoxA(nullptr, text.c_str(), "vanecheck",
                    MB_OK | (options.problem.empty() ? MB_ICONINFORMATION : MB_ICONERROR));
        return options.problem.empty() ? kCheckerExitClosed : kCheckerExitUsage;
    }
    ui::win32::initCommonControls();
    // Files dropped from the file manager arrive through OLE.
    const bool ole = OleInitialize(nullptr) == S_OK;

    const CheckerSettings settings =
        loadCheckerSettings(platform::SettingsKey::open(kSettingsRoot, kSettingsKeyPath));
    const std::string folder = programFolder();
    ui::win32::Win32Ui ui("vanecheck", folder + kHelpFileName);
    ui.helpGuideAddress = [guide = folder + kHelpGuideFileName](int topic) {
        return helpGuideAddress(guide, topic);
    };
    addCheckWindowView(ui);
    CheckWindow window(ui, settings, loadTrustedNotaries(settings));
    window.commandLineFile = options.file;
    try {
        ui.runDialog(window);
    } catch (const std::exception& e) {
        MessageBoxA(nullptr, e.what(), "vanecheck", MB_OK | MB_ICONERROR);
        return 1;
    }
    if (ole) OleUninitialize();
    return kCheckerExitClosed;
}
