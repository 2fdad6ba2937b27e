// vanemark: the windowed signer. Loads the settings, alternates the two main windows, and writes
// every setting back when the steps window closes with Exit.
#include <windows.h>

#include <cstdlib>
#include <exception>

#include "app/windowed_signer_commands.h"
#include "keystore/settings_location.h"
#include "platform/running_mark.h"
#include "platform/socket.h"
#include "signer/app_settings.h"
#include "signer/generation.h"
#include "signer/help_guide.h"
#include "signer/help_topics.h"
#include "signer/steps_window.h"
#include "signer/win32/views.h"
#include "ui/win32/message_pump.h"
#include "ui/win32/progress_bar.h"
#include "web/web_settings.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Held to the end, past the exit write of the settings, so that an uninstaller waits for it.
    platform::RunningMark running(kSignerRunningMark);
    ui::win32::initCommonControls();
    // The HTTP client needs the socket library; a failure shows when it connects.
    platform::startSockets();
    platform::setSocketWaitHook([] { ui::win32::dispatchWaitingMessages(); });
    applyWebSettings(loadWebSettings(platform::SettingsKey::open(kSettingsRoot, kSettingsKeyPath)));

    // GUI tests slow the key computation down to type the pass phrase while it still runs.
    if (const char* pause = std::getenv("QVN_TEST_GENERATION_PAUSE_MS"))
        defaultGenerationSources().stepPauseMilliseconds =
            static_cast<unsigned>(std::strtoul(pause, nullptr, 10));

    AppSettings& settings = appSettings();
    loadSettings(settings, currentStartupFacts());

    SignerUi ui("vanemark", settings.homeFolder + kHelpFileName);
    registerSignerViews(ui);
    ui.helpGuideAddress = [guide = settings.homeFolder + kHelpGuideFileName](int topic) {
        return helpGuideAddress(guide, topic);
    };
    try {
        WindowedSignerCommands commands;
        runWindowLoop(ui, settings, &commands);
    } catch (const std::exception& e) {
        // A fault of the program itself (a window without a view): say so, store nothing.
        MessageBoxA(nullptr, e.what(), "vanemark", MB_OK | MB_ICONERROR);
        return 1;
    }

    saveSettings(settings);
    return 0;
}
