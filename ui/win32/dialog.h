// Dialogs from resource templates. One static procedure stores the object at WM_INITDIALOG and
// forwards every message to virtual handlers; modal and modeless dialogs differ only in how they
// end.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

#include "ui/win32/controls.h"
#include "ui/win32/window.h"

namespace ui::win32 {

class Dialog : public Window {
  public:
    explicit Dialog(int templateId, HINSTANCE instance = nullptr);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Runs the dialog modally; returns the result given to end(), or -1 when it cannot be made.
    // An exception thrown by a handler closes the dialog and is thrown again from here.
    INT_PTR runModal(HWND parent);
    // Creates the dialog without waiting; the message pump then serves it.
    bool createModeless(HWND parent);
    // Closes the dialog with a result (modeless dialogs are destroyed).
    void end(INT_PTR result);
    bool isModal() const { return modal_; }

    // The dialog in front: the last one that opened and is still open (owner of message boxes).
    static HWND front();
    // The open modeless dialog that IsDialogMessage must see, if any.
    static HWND modelessFront();

    // No exception may cross into Windows: the procedure catches what a handler throws, closes
    // the dialog and keeps the exception here until the code that started the dialog (runModal)
    // or pumps its messages (the message pump) throws it again.
    static void rethrowPending();

  protected:
    // WM_INITDIALOG. Return true to let the system put the focus on the first control.
    virtual bool onInit() { return true; }
    // WM_COMMAND. The default sends IDOK to onOk and IDCANCEL to onCancel.
    virtual bool onCommand(int id, int code, HWND control);
    virtual void onOk() { end(IDOK); }
    virtual void onCancel() { end(IDCANCEL); }
    // Every other message; return true when handled, with the procedure's result in result.
    virtual bool onMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result);

    // Control helpers by control id.
    Window item(int id) const { return Window(GetDlgItem(handle(), id)); }
    Edit edit(int id) const { return Edit(GetDlgItem(handle(), id)); }
    Button button(int id) const { return Button(GetDlgItem(handle(), id)); }
    ComboBox comboBox(int id) const { return ComboBox(GetDlgItem(handle(), id)); }
    ListBox listBox(int id) const { return ListBox(GetDlgItem(handle(), id)); }
    void setItemText(int id, const std::string& text) const { item(id).setText(text); }
    std::string itemText(int id) const { return item(id).text(); }
    void enableItem(int id, bool on) const { item(id).enable(on); }
    void checkItem(int id, bool on) const { button(id).setChecked(on); }
    bool itemChecked(int id) const { return button(id).checked(); }
    // Moves the focus the way the keyboard would, so default-button handling stays right.
    void focusItem(int id) const;
    void setDefaultButton(int id);
    void setIcon(HICON icon) const;

  private:
    static INT_PTR CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    static INT_PTR dispatch(HWND window, UINT message, WPARAM w, LPARAM l);

    int templateId_;
    HINSTANCE instance_;
    bool modal_ = false;
    int defaultId_ = 0;
};

}  // namespace ui::win32
