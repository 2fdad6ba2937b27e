// Number boxes of the dialogs: the integer check and its two messages.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui.h"

// True with value set when text (blanks around it allowed) is an integer in low ... high;
// otherwise shows "Please enter an integer." or the range message and returns false.
bool readIntegerEntry(ui::Ui& ui, const std::string& text, int64_t low, int64_t high,
                      int64_t& value);
