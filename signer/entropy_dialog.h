// The entropy dialog of signature generation: mouse movements stirred into a pool of 32 words.
#pragma once

#include <cstdint>

#include "ui/ui.h"

class EntropyDialog : public ui::DialogModel {
  public:
    static constexpr const char* kKind = "Entropy";
    static constexpr const char* kTitle = "Generating a Random Number for Digital Signature";
    static constexpr int kPoolWords = 32;
    static constexpr int kSamples = 128;

    EntropyDialog() = default;
    ~EntropyDialog() override;
    EntropyDialog(const EntropyDialog&) = delete;
    EntropyDialog& operator=(const EntropyDialog&) = delete;
    const char* dialogKind() const override { return kKind; }

    // One mouse-move message with the cursor at (x, y) in the dialog's client coordinates. Every
    // third message, from the second on, is a sample. True when the last sample was taken: the
    // dialog then closes with OK.
    bool mouseMoved(int32_t x, int32_t y);
    bool full() const { return samples == kSamples; }

    uint32_t pool[kPoolWords] = {};
    int messages = 0;
    int samples = 0;  // also the progress bar's position, out of kSamples
};
