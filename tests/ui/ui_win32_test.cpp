// The Win32 pieces of ui/ and the signer's own pass-phrase dialog, driven from a helper thread of
// the test process.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "signer/help_guide.h"
#include "packaging/sign_other_files.h"
#include "signer/help_topics.h"
#include "signer/help_window.h"
#include "signer/viewers.h"
#include "signer/win32/resource.h"
#include "signer/win32/views.h"
#include "tests/ui/window_driving.h"
#include "tests/ui/window_pictures.h"
#include "ui/win32/common_dialogs.h"
#include "ui/win32/dialog.h"
#include "ui/win32/message_pump.h"
#include "ui/win32/progress_bar.h"
#include "ui/win32/window.h"

namespace {

using gui::findChild;
using gui::press;
using gui::waitDialog;
using gui::windowText;

// Pictures go where the GUI tests keep theirs, when that folder is given.
void picture(HWND w, const std::string& name) {
    // An unset or empty variable turns pictures off, and the tests then run the same without them.
    const char* folder = std::getenv("QVN_GUI_SHOTS");
    if (!folder || !*folder) return;
    // The folder is a path with forward slashes from the root, which Wine's default drive Z:
    // stands for: "/tmp/shots" and "progress" give Z:\tmp\shots\progress.bmp.
    std::string path = std::string("Z:") + folder + "/" + name + ".bmp";
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    saveWindowPicture(w, path);
}

TEST(Win32Texts, LineEndsForEditControls) {
    // The third case mixes both kinds of line end: the pair that is already complete must stay as
    // it is, and only the bare \n at the end gains a \r.
    struct {
        const char* plain;
        const char* edit;
    } cases[] = {{"", ""}, {"a\nb", "a\r\nb"}, {"a\r\nb\n", "a\r\nb\r\n"}, {"\n\n", "\r\n\r\n"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ui::win32::withCarriageReturns(c.plain), c.edit) << c.plain;
        // Both sides are stripped, because the plain text of the third case holds a \r\n of its
        // own and could not be compared as it stands.
        EXPECT_EQ(ui::win32::withoutCarriageReturns(c.edit),
                  ui::win32::withoutCarriageReturns(c.plain));
    }
    // Only a \r directly before a \n belongs to a line end, so the lone one between b and c stays.
    EXPECT_EQ(ui::win32::withoutCarriageReturns("a\r\nb\rc"), "a\nb\rc");
}

TEST(Win32FileDialogs, MultipleSelectionBuffers) {
    // One chosen file comes as a single full path. Several come as the folder followed by bare
    // names, each ended by a zero, with an empty string closing the list.
    const char single[] = "C:\\dir\\one.txt\0\0";
    EXPECT_EQ(ui::win32::splitMultipleSelection(single, sizeof single),
              std::vector<std::string>{"C:\\dir\\one.txt"});
    // The escape \0 takes up to three octal digits, so it ends here only because a and b are not
    // digits. A name starting with 0 to 7 would be swallowed by it.
    const char several[] = "C:\\dir\0a.txt\0b.txt\0\0";
    EXPECT_EQ(ui::win32::splitMultipleSelection(several, sizeof several),
              (std::vector<std::string>{"C:\\dir\\a.txt", "C:\\dir\\b.txt"}));
    // A drive's root already ends in a backslash, so joining must not add a second one.
    const char root[] = "C:\\\0a.txt\0\0";
    EXPECT_EQ(ui::win32::splitMultipleSelection(root, sizeof root),
              std::vector<std::string>{"C:\\a.txt"});
    // A buffer that was cut without its final zeros: nothing is read past its end.
    const char cut[] = {'C', ':', '\\', 'd', '\0', 'a', '.', 't', 'x'};
    // The array has no closing zero, so the last name has to end where the given size does, as
    // "a.tx".
    EXPECT_EQ(ui::win32::splitMultipleSelection(cut, sizeof cut),
              (std::vector<std::string>{"C:\\d\\a.tx"}));
    // An empty first string means that nothing was chosen, and no path may be made of it.
    EXPECT_TRUE(ui::win32::splitMultipleSelection("\0\0", 2).empty());
}

TEST(Win32Ui, MessageBoxesAnswerWithTheButtonPressed) {
    SignerUi ui("vanemark", "vanemark.hlp");
    std::string seenText, seenTitle;
    bool noIsDefault = false;
    // showMessage blocks this thread until the box is answered, so the thread that presses the
    // button has to be started first. What it stores is read only after join, so no lock is
    // needed.
    std::thread helper([&] {
        HWND box = waitDialog("vanemark");
        if (!box) return;
        seenText = windowText(GetDlgItem(box, 65535));
        // The low four bits of a button's style hold its kind, and the other bits are independent
        // flags, hence the mask before comparing.
        noIsDefault = (GetWindowLongA(GetDlgItem(box, IDNO), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
        picture(box, "message-box");
        press(box, IDNO);
    });
    ui::Message m;
    m.text = "Abort?";
    m.icon = ui::Icon::Question;
    m.buttons = ui::Buttons::YesNo;
    // Buttons are counted from zero, so 1 makes the second one, No, the default.
    m.defaultButton = 1;
    EXPECT_EQ(ui.showMessage(m), ui::Answer::No);
    helper.join();
    EXPECT_EQ(seenText, "Abort?");
    EXPECT_TRUE(noIsDefault);
}

TEST(Win32Ui, PassPhraseDialogHandsBackTheTypedText) {
    SignerUi ui("vanemark", "vanemark.hlp");
    // Taken here because inside the helper the same call would name the helper's own thread.
    DWORD mainThread = GetCurrentThreadId();
    std::string prompt;
    bool focusOnBox = false, masked = false;
    std::thread helper([&] {
        HWND d = waitDialog("Please Enter Pass Phrase");
        if (!d) return;
        prompt = windowText(GetDlgItem(d, IDC_PASS_PROMPT));
        // The dialog may show before its focus is set; a loaded machine takes a while.
        for (int waited = 0; waited < 3000 && !focusOnBox; waited += 50) {
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            // GetFocus sees only the calling thread's windows, so the focus of the thread that
            // runs the dialog is asked for by its id.
            GetGUIThreadInfo(mainThread, &info);
            focusOnBox = info.hwndFocus == GetDlgItem(d, IDC_PASS_EDIT);
            if (!focusOnBox) Sleep(50);
        }
        masked = (GetWindowLongA(GetDlgItem(d, IDC_PASS_EDIT), GWL_STYLE) & ES_PASSWORD) != 0;
        // SendMessage returns once the box has taken the text, so the OK pressed below finds it
        // complete.
        SendMessageA(GetDlgItem(d, IDC_PASS_EDIT), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>("open sesame"));
        picture(d, "pass-phrase");
        press(d, IDOK);
    });
    std::string typed;
    EXPECT_TRUE(ui.askPassPhrase("Please enter pass phrase for signature:\nID=ABC", typed));
    helper.join();
    EXPECT_EQ(typed, "open sesame");
    EXPECT_EQ(prompt, "Please enter pass phrase for signature:\nID=ABC");
    EXPECT_TRUE(focusOnBox);
    EXPECT_TRUE(masked);

    // Text is typed before Cancel to show that a cancelled dialog hands none of it back: the call
    // returns false and the caller's string stays empty.
    std::thread canceller([&] {
        HWND d = waitDialog("Please Enter Pass Phrase");
        if (!d) return;
        SendMessageA(GetDlgItem(d, IDC_PASS_EDIT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abc"));
        press(d, IDCANCEL);
    });
    std::string none;
    EXPECT_FALSE(ui.askPassPhrase("prompt", none));
    canceller.join();
    EXPECT_EQ(none, "");
}

TEST(Win32FileDialogs, OpenDialogWithACheckBoxPanel) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string folder = temp;
    // GetTempPathA returns a folder that ends in a backslash, so the name can follow directly.
    std::string file = folder + "qvn-open-dialog.txt";
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    bool boxFound = false;
    std::thread helper([&] {
        HWND d = waitDialog("Pick A File");
        if (!d) return;
        // The check box sits in a panel nested inside the file dialog, where GetDlgItem, which
        // looks at direct children only, would miss it.
        HWND box = findChild(d, 1200);
        boxFound = box != nullptr && windowText(box) == "Sign in &text mode";
        // BM_SETCHECK changes the box without sending a click notification, so the state handed
        // back must be read from the control itself.
        SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
        HWND name = findChild(d, 1148);  // the Explorer-style name box
        // Tried only when no control has the first identifier, since the name box is not the same
        // control in every form of the dialog.
        if (!name) name = findChild(d, 1152);
        // A bare name is typed, so the full path expected below also shows that the dialog started
        // in the requested folder.
        SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("qvn-open-dialog.txt"));
        picture(d, "open-dialog-with-check-box");
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    ui::win32::Win32Ui ui("vanemark", "vanemark.hlp");
    ui::FileDialogRequest request;
    request.title = "Pick A File";
    request.filters = {{"Text files (*.txt)", "*.txt"}, {"All Files (*)", "*"}};
    request.initialFolder = folder;
    request.checkBoxText = "Sign in &text mode";
    ui::FileDialogResult result;
    bool chosen = ui.chooseOpenFile(request, result);
    // Joining and deleting come before the first ASSERT, which leaves the test at once: a thread
    // destroyed while still joinable ends the whole process, and the file would stay behind.
    helper.join();
    DeleteFileA(file.c_str());
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(boxFound);
    ASSERT_EQ(result.paths.size(), 1u);
    // Windows paths ignore case, and the dialog may spell the folder differently from
    // GetTempPathA.
    EXPECT_EQ(_stricmp(result.paths[0].c_str(), file.c_str()), 0) << result.paths[0];
    EXPECT_TRUE(result.checkBoxState);
}

// A modeless dialog fed by a worker thread through posted messages, the way a long computation
// reports its steps to its window.
class ProgressDialog : public ui::win32::Dialog {
  public:
    // The template must hold the bar as control 9001, its text as 9002 and a Cancel button, which
    // the test sends Escape to.
    ProgressDialog() : Dialog(9000) {}
    static constexpr UINT kStep = ui::win32::kFirstProgramMessage;
    static constexpr UINT kDone = ui::win32::kFirstProgramMessage + 1;
    // These are changed only in the handlers, which run on the thread that pumps the messages. The
    // worker just posts, so plain members are enough.
    int steps = 0;
    bool done = false;
    bool cancelled = false;

  private:
    bool onInit() override {
        // The bar wraps two child controls, whose handles exist only once the window has been
        // created, so it cannot be made in the constructor.
        bar_ = std::make_unique<ui::win32::ProgressBar>(GetDlgItem(handle(), 9001),
                                                        GetDlgItem(handle(), 9002));
        bar_->setRange(0, 100);
        return true;
    }
    bool onMessage(UINT message, WPARAM w, LPARAM, INT_PTR& result) override {
        if (message == kStep) {
            ++steps;
            bar_->setPosition(static_cast<int>(w));
            bar_->setText("Step " + std::to_string(w));
        } else if (message == kDone) {
            done = true;
        } else {
            // False marks the message as not handled here, and true, together with result, as
            // dealt with.
            return false;
        }
        result = 0;
        return true;
    }
    void onCancel() override {
        cancelled = true;
        end(IDCANCEL);
    }
    std::unique_ptr<ui::win32::ProgressBar> bar_;
};

TEST(Win32Dialogs, ModelessDialogFedFromAWorkerThread) {
    // Registers the progress bar's window class. A dialog template that names an unregistered
    // class cannot be created.
    ui::win32::initCommonControls();
    ProgressDialog dialog;
    ASSERT_TRUE(dialog.createModeless(nullptr));
    HWND window = dialog.handle();
    EXPECT_EQ(ui::win32::Dialog::modelessFront(), window);
    // The worker gets only the window handle and never touches the dialog object, which belongs to
    // this thread.
    std::thread worker([window] {
        for (int i = 1; i <= 50; ++i)
            ui::win32::postToWindow(window, ProgressDialog::kStep, static_cast<WPARAM>(2 * i));
        // Messages posted by one thread to one window keep their order, so done is set only after
        // all fifty steps were counted. The last step posts 2 * 50, hence the position 100 and the
        // text "Step 100" below.
        ui::win32::postToWindow(window, ProgressDialog::kDone);
    });
    // The handlers run inside dispatchWaitingMessages, so without this loop no step would arrive.
    // It gives up after 500 turns of 10 ms, about five seconds.
    for (int i = 0; i < 500 && !dialog.done; ++i) {
        ui::win32::dispatchWaitingMessages();
        Sleep(10);
    }
    worker.join();
    EXPECT_TRUE(dialog.done);
    EXPECT_EQ(dialog.steps, 50);
    EXPECT_EQ(SendMessageA(GetDlgItem(window, 9001), PBM_GETPOS, 0, 0), 100);
    EXPECT_EQ(windowText(GetDlgItem(window, 9002)), "Step 100");
    picture(window, "progress");
    // Escape reaches the modeless dialog through the pump's dialog-key routing.
    PostMessageA(GetDlgItem(window, IDCANCEL), WM_KEYDOWN, VK_ESCAPE, 0);
    // Closing takes further turns of the pump, so the window is given about a second to go.
    for (int i = 0; i < 100 && IsWindow(window); ++i) {
        ui::win32::dispatchWaitingMessages();
        Sleep(10);
    }
    EXPECT_TRUE(dialog.cancelled);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(ui::win32::Dialog::modelessFront(), nullptr);
}

// A dialog whose handler throws, at its start or at a command it posts to itself.
class ThrowingDialog : public ui::win32::Dialog {
  public:
    // The flag picks the place of the throw: true for onInit, false for the command that onInit
    // posts.
    explicit ThrowingDialog(bool inInit) : Dialog(9000), inInit_(inInit) {}
    static constexpr int kThrow = 77;

  private:
    bool onInit() override {
        if (inInit_) throw std::runtime_error("thrown in onInit");
        // Posted and not sent, so that it is handled after onInit has returned, by whichever loop
        // is then delivering messages.
        PostMessageA(handle(), WM_COMMAND, MAKEWPARAM(kThrow, BN_CLICKED), 0);
        return true;
    }
    bool onCommand(int id, int code, HWND control) override {
        if (id == kThrow) throw std::runtime_error("thrown in onCommand");
        // Other commands keep the base class's handling, OK and Cancel among them.
        return Dialog::onCommand(id, code, control);
    }
    bool inInit_;
};

TEST(Win32Dialogs, AnExceptionInAHandlerClosesTheDialogAndIsThrownAgainOutside) {
    // An exception must not unwind through the system's own frames between a window procedure and
    // its caller. It has to be held until the dialog has closed and be thrown again from runModal,
    // after which no dialog may be left registered as the front one.
    for (bool inInit : {true, false}) {
        ThrowingDialog modal(inInit);
        EXPECT_THROW(modal.runModal(nullptr), std::runtime_error) << inInit;
        EXPECT_FALSE(modal.valid());
        EXPECT_EQ(ui::win32::Dialog::front(), nullptr);
    }
    // A modeless dialog's exception comes out of the pump that delivered the message.
    ThrowingDialog modeless(false);
    // Creation succeeds because the throw waits in the posted command until the pump below
    // delivers it.
    ASSERT_TRUE(modeless.createModeless(nullptr));
    bool thrown = false;
    for (int i = 0; i < 100 && !thrown; ++i) {
        try {
            ui::win32::dispatchWaitingMessages();
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        Sleep(10);
    }
    EXPECT_TRUE(thrown);
    EXPECT_FALSE(modeless.valid());
}

// Records the help topics instead of opening the help file.
class HelpRecordingUi : public SignerUi {
  public:
    HelpRecordingUi() : SignerUi("vanemark", "vanemark.hlp") {}
    // Replaces only the last step, so the way from WM_HELP to a topic number is still the real
    // one.
    void showHelp(int topic) override { topics.push_back(topic); }
    std::vector<int> topics;
};

// F1 in a dialog arrives as WM_HELP; each small dialog opens a topic of its own.
TEST(Win32Ui, F1InTheSmallDialogsOpensTheirOwnTopics) {
    HelpRecordingUi ui;
    registerSignerViews(ui);
    auto pressF1 = [](const char* title) {
        HWND d = waitDialog(title);
        if (!d) return;
        // All fields but the size stay zero, so no control or context number is named and the
        // topic has to come from the dialog itself.
        HELPINFO info{};
        info.cbSize = sizeof info;
        // Sent, so the topic is recorded before the Cancel posted next can close the dialog.
        SendMessageA(d, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    std::thread helper([&] { pressF1("Please Enter Pass Phrase"); });
    std::string typed;
    ui.askPassPhrase("prompt", typed);
    // Each helper is joined before the variable takes the next one, since assigning to a thread
    // that is still joinable ends the process.
    helper.join();

    UnnotarizedInformation information;
    helper = std::thread([&] { pressF1(UnnotarizedInformation::kTitle); });
    ui.runDialog(information);
    helper.join();

    AboutBox about;
    helper = std::thread([&] { pressF1("About vanemark"); });
    ui.runDialog(about);
    helper.join();

    EXPECT_EQ(ui.topics,
              (std::vector<int>{kHelpPassPhrase, kHelpUnnotarizedInformation, kHelpAbout}));
}

// Without vanemark.hlp, Help opens the guide at the topic's section instead of a help system that
// can only say it cannot find the file.
TEST(Win32Ui, HelpWithoutTheHelpFileOpensTheGuideAtTheTopic) {
    SignerUi ui("test", "Z:\\no\\such\\folder\\vanemark.hlp");
    std::vector<std::string> opened;
    // Returning true reports the address as opened, so showHelp has no reason to fall back
    // further.
    ui.openAddress = [&opened](const std::string& address) {
        opened.push_back(address);
        return true;
    };
    ui.helpGuideAddress = [](int topic) {
        return helpGuideAddress("C:\\Quorvane\\vanemark.html", topic);
    };
    ui.showHelp(kHelpSigningWindow);
    ui.showHelp(kHelpContents);
    EXPECT_EQ(opened, (std::vector<std::string>{"file:///C:/Quorvane/vanemark.html#signing-window",
                                                "file:///C:/Quorvane/vanemark.html#contents"}));
}

// Without the help file and without a browser for the guide (as under Wine), every help context
// shows its section of the guide in the program's own help window, which Close closes.
TEST(Win32Ui, EveryHelpContextShowsItsSectionWhenNoBrowserTakesTheGuide) {
    SignerUi ui("vanemark", "Z:\\no\\such\\folder\\vanemark.hlp");
    registerSignerViews(ui);
    int addresses = 0;
    // Returning false plays a system without a browser, which sends showHelp on to the program's
    // own window.
    ui.openAddress = [&addresses](const std::string&) {
        ++addresses;
        return false;
    };
    ui.helpGuideAddress = [](int topic) {
        return helpGuideAddress("C:\\Quorvane\\vanemark.html", topic);
    };
    // A new help context has to be added here by hand, or its section goes unchecked.
    const int topics[] = {kHelpContents,
                          kHelpStepsWindow,
                          kHelpSigningWindow,
                          kHelpCertificateViewer,
                          kHelpSerialNumber,
                          kHelpFolderPicker,
                          kHelpSignatureFolder,
                          kHelpSelectSignature,
                          kHelpSelfExtractorOptions,
                          kHelpSelfInstallerOptions,
                          kHelpValidityPeriod,
                          kHelpEntropy,
                          kHelpGenerationStatus,
                          kHelpGenerationSummary,
                          kHelpPassPhrase,
                          kHelpUnnotarizedInformation,
                          kHelpAbout,
                          kHelpSignedFileSave};
    for (int topic : topics) {
        SCOPED_TRACE(topic);
        std::string title, text;
        bool closeIsDefault = false;
        std::thread helper([&] {
            HWND w = waitDialog(HelpWindow::kTitle);
            if (!w) return;
            title = windowText(GetDlgItem(w, IDC_HELP_TITLE));
            text = windowText(GetDlgItem(w, IDC_HELP_TEXT));
            closeIsDefault = gui::isDefault(w, IDCANCEL);
            if (topic == kHelpSigningWindow) picture(w, "help-window");
            press(w, IDCANCEL);
        });
        ui.showHelp(topic);
        helper.join();
        // The expected texts come from a second model for the same topic, which is never shown.
        HelpWindow wanted(topic);
        ASSERT_TRUE(wanted.found);
        EXPECT_EQ(title, wanted.sectionTitle);
        // The edit control holds \r\n line ends while the model keeps its own, so the model's text
        // is converted before comparing.
        EXPECT_EQ(text, ui::win32::withCarriageReturns(wanted.text));
        EXPECT_TRUE(closeIsDefault);
        // A window left open would also be found by the next topic's helper, since all of them
        // share one title.
        EXPECT_EQ(FindWindowA("#32770", HelpWindow::kTitle), nullptr) << "Close closed it";
    }
    // One attempt for each topic: a browser that failed once is still tried the next time.
    EXPECT_EQ(addresses, static_cast<int>(std::size(topics)));
}

TEST(Win32Ui, AModelWithoutAViewIsAFaultNotACancel) {
    // No view is registered under this kind. The error has to be an exception, because a plain
    // return could be taken for the user's Cancel.
    struct Unregistered : ui::DialogModel {
        const char* dialogKind() const override { return "nobody's"; }
    } model;
    SignerUi ui("vanemark", "vanemark.hlp");
    registerSignerViews(ui);
    EXPECT_THROW(ui.runDialog(model), std::logic_error);
}

}  // namespace
