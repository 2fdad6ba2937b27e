/*
 * Shows message boxes, open and save dialogs and a folder picker through the ANSI Win32 calls,
 * turning requests into their flags and structures and the outcome back into results. For a file
 * dialog with extra controls, runFileDialog builds a panel template in memory and passes fileHook
 * a FileHookData from its own stack. The hook records the folder, the name and Add All there, and
 * the check box state in the caller's request; runFileDialog reads them once the dialog has
 * closed. The folder picker is an open dialog with a locked name box, whose result is cut back to
 * the folder.
 */
#include "ui/win32/common_dialogs.h"

#include <cderr.h>
#include <commdlg.h>
#include <dlgs.h>

#include <cstring>
#include <vector>

namespace ui::win32 {

namespace {

UINT boxStyle(const Message& m) {
    UINT style = MB_TASKMODAL;
    switch (m.icon) {
        case Icon::None: break;
        case Icon::Information: style |= MB_ICONINFORMATION; break;
        case Icon::Warning: style |= MB_ICONEXCLAMATION; break;
        case Icon::Error: style |= MB_ICONHAND; break;
        case Icon::Question: style |= MB_ICONQUESTION; break;
    }
    switch (m.buttons) {
        case Buttons::Ok: style |= MB_OK; break;
        case Buttons::OkCancel: style |= MB_OKCANCEL; break;
        case Buttons::YesNo: style |= MB_YESNO; break;
        case Buttons::YesNoCancel: style |= MB_YESNOCANCEL; break;
        case Buttons::RetryCancel: style |= MB_RETRYCANCEL; break;
        case Buttons::AbortRetryIgnore: style |= MB_ABORTRETRYIGNORE; break;
    }
    static const UINT kDefaults[] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3};
    // An index outside 0 to 2 adds no flag, which leaves the first button as the default.
    if (m.defaultButton >= 0 && m.defaultButton < 3) style |= kDefaults[m.defaultButton];
    return style;
}

// The default case takes in IDCANCEL and also the 0 that MessageBoxA returns on failure, so a box
// that could not be shown counts as Cancel.
Answer answerOf(int id) {
    switch (id) {
        case IDOK: return Answer::Ok;
        case IDYES: return Answer::Yes;
        case IDNO: return Answer::No;
        case IDRETRY: return Answer::Retry;
        case IDABORT: return Answer::Abort;
        case IDIGNORE: return Answer::Ignore;
        default: return Answer::Cancel;
    }
}

// The filter list as the dialog wants it: description, zero, pattern, zero, ..., a final zero.
std::string filterString(const std::vector<FileFilter>& filters) {
    // The zeros are appended as single characters, so the string's length counts them: "Text" with
    // "*.txt" gives 4 + 1 + 5 + 1 bytes and the final zero, 12 in all.
    std::string s;
    for (const FileFilter& f : filters) {
        s += f.description;
        s += '\0';
        s += f.pattern;
        s += '\0';
    }
    s += '\0';
    return s;
}

constexpr int kCheckBoxId = 1200;
constexpr int kPanelHelpId = 1201;
constexpr int kWildCardLabelId = 1202;
constexpr int kWildCardFieldId = 1203;
constexpr int kAddAllId = 1204;
constexpr UINT_PTR kRefreshTimer = 1;

// An in-memory child template for OFN_ENABLETEMPLATEHANDLE: the check box, or the wild-card field
// with its Add All button, and, when the request names a help topic, a Help button.
std::vector<WORD> panelTemplate(const FileDialogRequest& request) {
    // Wild cards take precedence: a request with both labels gets the wild-card controls and no
    // check box.
    const bool wildCards = !request.wildCardLabel.empty();
    const bool withHelp = request.helpTopic != 0;
    std::vector<WORD> t;
    auto dword = [&t](DWORD v) {
        t.push_back(LOWORD(v));
        t.push_back(HIWORD(v));
    };
    auto align = [&t]() {
        // Each item must start on a DWORD boundary, that is at an even word index. An item with an
        // empty label takes 13 words, so the one after the wild-card field needs a zero word in
        // front.
        if (t.size() % 2 != 0) t.push_back(0);
    };
    auto item = [&](DWORD style, short x, short y, short width, short height, int id,
                    WORD itemClass, const std::string& label) {
        align();
        dword(WS_CHILD | WS_VISIBLE | style);
        dword(0);
        t.push_back(static_cast<WORD>(x));
        t.push_back(static_cast<WORD>(y));
        t.push_back(static_cast<WORD>(width));
        t.push_back(static_cast<WORD>(height));
        t.push_back(static_cast<WORD>(id));
        t.push_back(0xFFFF);
        t.push_back(itemClass);
        for (char c : label) t.push_back(static_cast<unsigned char>(c));
        t.push_back(0);
        t.push_back(0);  // no creation data
    };
    // The pushes from here to the font name follow the fixed layout of a dialog template;
    // DS_SETFONT is what makes the point size and font name part of it.
    dword(WS_CHILD | WS_CLIPSIBLINGS | DS_3DLOOK | DS_CONTROL | DS_SETFONT);
    dword(0);
    // Must equal the number of item calls below: wild cards with a help topic give 3 + 1 = 4, a
    // lone check box 1.
    t.push_back(static_cast<WORD>((wildCards ? 3 : 1) + (withHelp ? 1 : 0)));  // items
    t.push_back(0);
    t.push_back(0);
    t.push_back(300);
    t.push_back(wildCards ? 36 : 18);
    t.push_back(0);  // no menu
    t.push_back(0);  // default class
    t.push_back(0);  // no title
    t.push_back(8);  // the dialogs' own font, so the panel matches the dialog above it
    for (char c : std::string("MS Shell Dlg")) t.push_back(static_cast<unsigned char>(c));
    t.push_back(0);
    if (wildCards) {
        item(SS_LEFT, 6, 4, 100, 9, kWildCardLabelId, 0x0082, request.wildCardLabel);
        item(WS_BORDER | ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP, 6, 14, 170, 12,
             kWildCardFieldId, 0x0081, "");
        item(BS_PUSHBUTTON | WS_TABSTOP, 182, 13, 96, 14, kAddAllId, 0x0080,
             request.addAllButtonText);
        if (withHelp)
            item(BS_PUSHBUTTON | WS_TABSTOP, 182, 0, 50, 12, kPanelHelpId, 0x0080, "Help");
    } else {
        item(BS_AUTOCHECKBOX | WS_TABSTOP, 60, 2, 160, 12, kCheckBoxId, 0x0080,
             request.checkBoxText);
        if (withHelp)
            item(BS_PUSHBUTTON | WS_TABSTOP, 230, 2, 50, 14, kPanelHelpId, 0x0080, "Help");
    }
    return t;
}

// Lives on runFileDialog's stack while the dialog is open. The folder and name are copied here
// because the dialog's controls are gone by the time runFileDialog reads them.
struct FileHookData {
    FileDialogRequest* request = nullptr;
    const std::function<void(int)>* onHelp = nullptr;
    OPENFILENAMEA* ofn = nullptr;
    std::string folder;    // the dialog's folder, with its separator
    std::string nameText;  // the name box
    bool addAll = false;
    std::string shown;  // the wild-card field's text
};

std::string withBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

// Reads the dialog's folder and name box into data.
void readDialogState(HWND child, FileHookData& data) {
    HWND dialog = GetParent(child);
    char buffer[MAX_PATH * 2] = "";
    // The hook's window is a child of the real dialog, so the parent is asked. When no path comes
    // back, data keeps the folder read before.
    if (SendMessageA(dialog, CDM_GETFOLDERPATH, sizeof buffer, reinterpret_cast<LPARAM>(buffer)) >
        0) {
        data.folder = withBackslash(buffer);
    }
    buffer[0] = '\0';
    // The name box is the combo box cmb13 or the plain edit control edt1. Zero means absent or
    // empty; if both give nothing, the buffer cleared above yields an empty name.
    if (GetDlgItemTextA(dialog, cmb13, buffer, sizeof buffer) == 0) {
        GetDlgItemTextA(dialog, edt1, buffer, sizeof buffer);
    }
    data.nameText = buffer;
}

void refreshWildCardField(HWND child, FileHookData& data) {
    if (!data.request->wildCardText) return;
    readDialogState(child, data);
    // The dialog counts filters from 1 and the callback from 0: the second filter arrives as 2 and
    // is passed on as 1.
    int index = data.ofn != nullptr ? static_cast<int>(data.ofn->nFilterIndex) - 1 : 0;
    std::string text = data.request->wildCardText(data.folder, data.nameText, index);
    // The timer brings this here about four times a second; rewriting an unchanged field would
    // drop any selection the user has made in it.
    if (text != data.shown) {
        data.shown = text;
        SetDlgItemTextA(child, kWildCardFieldId, text.c_str());
    }
}

UINT_PTR CALLBACK fileHook(HWND child, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_INITDIALOG) {
        auto* ofn = reinterpret_cast<OPENFILENAMEA*>(l);
        auto* data = reinterpret_cast<FileHookData*>(ofn->lCustData);
        data->ofn = ofn;
        SetWindowLongPtrA(child, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
        CheckDlgButton(child, kCheckBoxId,
                       data->request->checkBoxState ? BST_CHECKED : BST_UNCHECKED);
        // The name box tells only the dialog about its changes: the field follows on a timer.
        if (data->request->wildCardText) SetTimer(child, kRefreshTimer, 250, nullptr);
        return TRUE;
    }
    auto* data = reinterpret_cast<FileHookData*>(GetWindowLongPtrA(child, DWLP_USER));
    // Messages can arrive before WM_INITDIALOG has stored the pointer.
    if (data == nullptr) return 0;
    auto help = [data] {
        // Calling an empty std::function throws, so the pointer and the function it points to are
        // both tested.
        if (data->request->helpTopic != 0 && data->onHelp && *data->onHelp) {
            (*data->onHelp)(data->request->helpTopic);
        }
    };
    if (message == WM_TIMER && w == kRefreshTimer) {
        refreshWildCardField(child, *data);
        return 0;
    }
    if (message == WM_DESTROY) {
        KillTimer(child, kRefreshTimer);
        return 0;
    }
    if (message == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
        // The box is read back on every click, so the state is the one shown whatever ends the
        // dialog.
        if (LOWORD(w) == kCheckBoxId) {
            data->request->checkBoxState = IsDlgButtonChecked(child, kCheckBoxId) == BST_CHECKED;
        } else if (LOWORD(w) == kPanelHelpId) {
            help();
        } else if (LOWORD(w) == kAddAllId) {
            // The state is read now, while the controls exist. The dialog is then closed as if
            // cancelled, so it does not check the name box, and addAll lets runFileDialog tell
            // this from a real Cancel. Posting lets this handler return before the dialog closes.
            readDialogState(child, *data);
            data->addAll = true;
            PostMessageA(GetParent(child), WM_COMMAND, IDCANCEL, 0);
        }
        return 0;
    }
    if (message == WM_HELP) {
        help();
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<OFNOTIFYA*>(l);
        if (header->hdr.code == CDN_FILEOK) {
            data->request->checkBoxState = IsDlgButtonChecked(child, kCheckBoxId) == BST_CHECKED;
            readDialogState(child, *data);
        } else if (header->hdr.code == CDN_INITDONE) {
            if (!data->request->okButtonText.empty()) {
                SendMessageA(GetParent(child), CDM_SETCONTROLTEXT, IDOK,
                             reinterpret_cast<LPARAM>(data->request->okButtonText.c_str()));
            }
            // Fills the field at once instead of leaving it empty until the first timer tick.
            refreshWildCardField(child, *data);
        } else if (header->hdr.code == CDN_FOLDERCHANGE || header->hdr.code == CDN_TYPECHANGE) {
            refreshWildCardField(child, *data);
        }
    }
    return 0;
}

struct PickerData {
    const std::function<void()>* onHelp;
};

// The system gives the same number for the same string throughout the session, so this one matches
// the dialog's; it is asked for once and kept.
UINT helpMessage() {
    static UINT id = RegisterWindowMessageA(HELPMSGSTRINGA);
    return id;
}

// Without OFN_EXPLORER the hook gets the dialog's own window, not a child panel as in fileHook, so
// the standard controls are reached through it directly.
UINT_PTR CALLBACK pickerHook(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_INITDIALOG) {
        auto* ofn = reinterpret_cast<OPENFILENAMEA*>(l);
        SetWindowLongPtrA(dialog, DWLP_USER, static_cast<LONG_PTR>(ofn->lCustData));
        // With the name box disabled the preset name stays as it is, and the user can choose only
        // the folder.
        EnableWindow(GetDlgItem(dialog, edt1), FALSE);
        SetDlgItemTextA(dialog, stc3, "Files in the Folder:");
        return TRUE;
    }
    if ((message == WM_COMMAND && LOWORD(w) == pshHelp) || message == helpMessage()) {
        auto* data = reinterpret_cast<PickerData*>(GetWindowLongPtrA(dialog, DWLP_USER));
        if (data && data->onHelp && *data->onHelp) (*data->onHelp)();
        return TRUE;
    }
    (void)l;
    return 0;
}

}  // namespace

Answer showMessageBox(HWND owner, const Message& message, const std::string& fallbackTitle) {
    const std::string& title = message.title.empty() ? fallbackTitle : message.title;
    return answerOf(MessageBoxA(owner, message.text.c_str(), title.c_str(), boxStyle(message)));
}

// Several files come back as the folder and then the bare names, each ended by a zero, with an
// empty string last: "C:\Docs", "a.txt", "b.txt" become C:\Docs\a.txt and C:\Docs\b.txt. The size
// check also ends the walk if that last zero is absent.
std::vector<std::string> splitMultipleSelection(const char* buffer, size_t size) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < size && buffer[i] != '\0') {
        size_t end = i;
        while (end < size && buffer[end] != '\0') ++end;
        parts.emplace_back(buffer + i, end - i);
        i = end + 1;
    }
    if (parts.size() <= 1) return parts;  // a single file comes back as its full path
    std::string folder = parts[0];
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    std::vector<std::string> paths;
    for (size_t k = 1; k < parts.size(); ++k) paths.push_back(folder + parts[k]);
    return paths;
}

bool runFileDialog(HWND owner, bool save, FileDialogRequest& request, FileDialogResult& result,
                   const std::function<void(int)>& onHelp) {
    std::string filters = filterString(request.filters);
    size_t bufferSize = request.selectionBufferSize != 0 ? request.selectionBufferSize
                                                         : (request.allowMultiple ? 65536 : 1024);
    std::vector<char> names(bufferSize, '\0');
    std::strncpy(names.data(), request.fileName.c_str(), names.size() - 1);
    // Declared out here because ofn points into it, as into filters, names and data, until the
    // dialog returns.
    std::vector<WORD> panel;
    FileHookData data;
    data.request = &request;
    data.onHelp = &onHelp;

    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = request.filters.empty() ? nullptr : filters.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = names.data();
    ofn.nMaxFile = static_cast<DWORD>(names.size());
    ofn.lpstrInitialDir = request.initialFolder.empty() ? nullptr : request.initialFolder.c_str();
    ofn.lpstrTitle = request.title.empty() ? nullptr : request.title.c_str();
    ofn.lpstrDefExt = request.defaultExtension.empty() ? nullptr : request.defaultExtension.c_str();
    // The signing window builds archives relative to its current folder: no dialog changes it.
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (request.allowMultiple) ofn.Flags |= OFN_ALLOWMULTISELECT;
    if (request.mustExist) ofn.Flags |= save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
    if (!request.checkBoxText.empty() || !request.wildCardLabel.empty()) {
        panel = panelTemplate(request);
        // With OFN_ENABLETEMPLATEHANDLE this member holds the template in memory, not a module.
        ofn.hInstance = reinterpret_cast<HINSTANCE>(panel.data());
        ofn.Flags |= OFN_ENABLETEMPLATEHANDLE | OFN_ENABLEHOOK;
        ofn.lpfnHook = fileHook;
        ofn.lCustData = reinterpret_cast<LPARAM>(&data);
    }
    BOOL ok = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    result.filterIndex = static_cast<int>(ofn.nFilterIndex) - 1;
    result.folder = data.folder;
    result.nameText = data.nameText;
    if (!ok) {
        DWORD error = CommDlgExtendedError();
        // Add All closes the dialog through Cancel, so the call returns false with error 0; that
        // pair is reported as success, with addAll set and paths not filled. A real failure still
        // goes on to the error mapping.
        if (data.addAll && error == 0) {
            result.addAll = true;
            return true;
        }
        result.error = error == FNERR_BUFFERTOOSMALL ? kFileDialogBufferTooSmall
                       : error != 0                  ? kFileDialogFailed
                                                     : 0;
        return false;
    }
    result.paths = request.allowMultiple ? splitMultipleSelection(names.data(), names.size())
                                         : std::vector<std::string>{std::string(names.data())};
    result.checkBoxState = request.checkBoxState;
    return !result.paths.empty();
}

std::optional<std::string> pickFolderDialog(HWND owner, const std::string& title,
                                            const std::string& initialFolder,
                                            const std::function<void()>& onHelp) {
    // The literal's own terminator supplies the second of the two zeros that end the list.
    static const char kFilter[] = "All files (*)\0*\0";
    char name[261] = "All Files";
    PickerData data{&onHelp};
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
    ofn.lpstrTitle = title.c_str();
    // OFN_NOVALIDATE lets OK accept the preset name although no such file need exist. Leaving out
    // OFN_EXPLORER gives the older dialog style, whose controls pickerHook relies on.
    ofn.Flags =
        OFN_NONETWORKBUTTON | OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_SHOWHELP | OFN_NOVALIDATE;
    ofn.lpfnHook = pickerHook;
    ofn.lCustData = reinterpret_cast<LPARAM>(&data);
    if (!GetOpenFileNameA(&ofn)) return std::nullopt;
    std::string path = name;
    // Drops the preset name and keeps the separator: "C:\Docs\All Files" becomes "C:\Docs\".
    size_t cut = path.rfind('\\');
    if (cut != std::string::npos) path.resize(cut + 1);
    if (path.empty() || path.back() != '\\') path += '\\';
    return path;
}

}  // namespace ui::win32
