// The Ui of a program run unattended: every message goes to a stream as one line, titled, and is
// answered with its first button (Ok, Yes, Retry, Abort), as a user who goes on would answer.
#pragma once

#include <cstdio>

#include "ui/ui.h"

namespace ui {

class UnattendedUi : public Ui {
  public:
    explicit UnattendedUi(FILE* out) : out_(out) {}
    Answer showMessage(const Message& message) override;
    // Writes one line of what the program did.
    void note(const std::string& line);

  private:
    FILE* out_;
};

}  // namespace ui
