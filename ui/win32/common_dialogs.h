// Message boxes, the open and save dialogs, and the folder picker built on the classic open dialog.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "ui/ui.h"

namespace ui::win32 {

// A modal message box owned by owner; an empty title becomes fallbackTitle.
Answer showMessageBox(HWND owner, const Message& message, const std::string& fallbackTitle);

// The open or save dialog (Explorer style). A check box, when the request has one, sits in a
// panel under the standard controls, with a Help button (and F1) that calls onHelp with the
// request's topic when it has one.
bool runFileDialog(HWND owner, bool save, FileDialogRequest& request, FileDialogResult& result,
                   const std::function<void(int)>& onHelp = {});

// The classic open dialog used to choose a folder: the name box is disabled and labelled
// "Files in the Folder:"; help calls onHelp.
std::optional<std::string> pickFolderDialog(HWND owner, const std::string& title,
                                            const std::string& initialFolder,
                                            const std::function<void()>& onHelp);

// Splits the buffer of a multiple-selection dialog (folder, then names, each ended by a zero, the
// list by two) into full paths. Exposed for tests with made-up buffers.
std::vector<std::string> splitMultipleSelection(const char* buffer, size_t size);

}  // namespace ui::win32
