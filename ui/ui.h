// How window logic talks to the user: a small interface that the Win32 views implement with real
// message boxes and dialogs, and tests implement with a script of answers.
#pragma once

#include <string>

namespace ui {

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct Message {
    std::string text;
    std::string title;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    int defaultButton = 0;  // 0 = the first button of the set, 1 = the second, ...
};

class Ui {
public:
    virtual ~Ui() = default;
    // Shows a modal message box and returns the button pressed.
    virtual Answer showMessage(const Message& message) = 0;
    // Lets waiting window messages through during a long operation on the window thread.
    virtual void dispatchWaitingMessages() {}
};

// A progress display (a bar with an optional line of text).
class Progress {
public:
    virtual ~Progress() = default;
    virtual void setRange(int low, int high) = 0;
    virtual void setPosition(int position) = 0;
    virtual void setText(const std::string& text) { (void)text; }
};

}  // namespace ui
