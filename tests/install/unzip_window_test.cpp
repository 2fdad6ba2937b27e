// The unzipping window under Wine: a real extraction shows the install folder in the title, the
// payload and the member being extracted, and a bar that has counted the bytes read.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "install/payload_reader.h"
#include "install/win32/unzip_window_resource.h"
#include "install/win32/unzip_window_view.h"
#include "platform/files.h"
#include "tests/install/zip_builder.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"
#include "tests/ui/window_pictures.h"
#include "ui/win32/progress_bar.h"

namespace {

// The buffer starts out empty, so a control that cannot be read gives an empty string. Text beyond
// 2047 characters is cut off.
std::string textOf(HWND w) {
    char buffer[2048] = "";
    GetWindowTextA(w, buffer, sizeof buffer);
    return buffer;
}

// Reads the window back just before it closes.
class InspectedUnzipWindow : public install::win32::UnzipWindowView {
  public:
    // The base class's close comes last, because the controls read here disappear with the window.
    void close() override {
        // "#32770" is the window class Windows gives to dialogs. The title must match in full, so
        // the test sets it before extracting; otherwise seen stays false.
        HWND w = FindWindowA("#32770", title.c_str());
        if (w != nullptr) {
            seen = true;
            payloadLine = textOf(GetDlgItem(w, IDC_UNZIP_PAYLOAD));
            memberLine = textOf(GetDlgItem(w, IDC_UNZIP_MEMBER));
            barPosition = static_cast<int>(SendDlgItemMessageA(w, IDC_UNZIP_BAR, PBM_GETPOS, 0, 0));
            barHigh =
                static_cast<int>(SendDlgItemMessageA(w, IDC_UNZIP_BAR, PBM_GETRANGE, FALSE, 0));
            if (const char* folder = std::getenv("QVN_GUI_SHOTS"); folder && *folder) {
                std::string path = std::string("Z:") + folder + "/unzipping.bmp";
                for (char& c : path) {
                    if (c == '/') c = '\\';
                }
                saveWindowPicture(w, path);
            }
        }
        UnzipWindowView::close();
    }

    std::string title;
    bool seen = false;
    std::string payloadLine;
    std::string memberLine;
    // Starting at -1 keeps a bar that was not read apart from one standing at 0.
    int barPosition = -1;
    int barHigh = -1;
};

TEST(UnzipWindow, ShowsTheFolderThePayloadAndTheLastMember) {
    ui::win32::initCommonControls();
    std::string setup = scratchFolder();
    std::string target = scratchFolder() + "Install Here\\";
    // Bytes that do not compress, so the bytes read come near the payload's size.
    std::string big(300000, '\0');
    // The fixed start value gives the same bytes in each run. The top eight bits are taken because
    // the low bits of such a generator repeat quickly; the first byte comes out as 211.
    uint32_t state = 12345;
    for (char& c : big) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    writeFileText(setup + "data.sz",
                  buildZip({{"vanemark.exe", big}, {"docs/ReadMe.txt", "read me", 0}}));
    std::string old = platform::currentDirectory();
    ui::ScriptedUi ui;
    InspectedUnzipWindow window;
    window.title = "Installing files to: " + target;
    EXPECT_EQ(install::ExtractPayload(ui, &window, setup, "data.sz", target, nullptr),
              install::kExtractOk);
    platform::setCurrentDirectory(old);
    // Without this, the checks below would compare values that were not read from a window.
    ASSERT_TRUE(window.seen);
    EXPECT_EQ(window.payloadLine, "Decompressing: " + setup + "data.sz");
    EXPECT_EQ(window.memberLine, "Extracting: docs\\ReadMe.txt");
    EXPECT_EQ(window.barHigh, install::kProgressRange);
    // The large member makes up nearly the whole archive, so reading it must bring the bar past
    // nine tenths; the upper check catches counting beyond the end.
    EXPECT_GT(window.barPosition, install::kProgressRange * 9 / 10);
    EXPECT_LE(window.barPosition, install::kProgressRange);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(FindWindowA("#32770", window.title.c_str()), nullptr);  // closed
}

}  // namespace
