// The summary dialog that ends a signature generation.
#pragma once

#include <string>

#include "ui/ui.h"

class GenerationSummary : public ui::DialogModel {
  public:
    static constexpr const char* kKind = "GenerationSummary";
    static constexpr const char* kTitle = "Digital Signature Generation Finished.";
    const char* dialogKind() const override { return kKind; }

    std::string summaryText;
    std::string privateFileName;  // <ID>.key, without the folder
    std::string publicFileName;   // <ID>.txt
    // The dialog closes with true for "&Continue" and false for "&Exit".
};
