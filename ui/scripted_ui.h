// The Ui of tests: answers each message from a script and records everything shown.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace ui {

class ScriptedUi : public Ui {
public:
    // Answers given in order; when the script runs out, every message gets the first button's
    // answer (Ok, Yes, Retry or Abort).
    void answer(Answer a) { answers_.push_back(a); }

    Answer showMessage(const Message& message) override;
    void dispatchWaitingMessages() override { ++dispatchCount; }

    std::vector<Message> messages;
    int dispatchCount = 0;

private:
    std::deque<Answer> answers_;
};

class RecordingProgress : public Progress {
public:
    void setRange(int low, int high) override {
        rangeLow = low;
        rangeHigh = high;
    }
    void setPosition(int position) override { positions.push_back(position); }
    void setText(const std::string& text) override { texts.push_back(text); }

    int rangeLow = 0;
    int rangeHigh = 0;
    std::vector<int> positions;
    std::vector<std::string> texts;
};

}  // namespace ui
