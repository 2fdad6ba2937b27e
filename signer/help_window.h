// The help window of the program's own: where the help file is missing and the guide cannot be
// handed to a browser, the topic's section of the guide in a read-only view with Close.
#pragma once

#include <string>

#include "ui/ui.h"

class HelpWindow : public ui::DialogModel {
  public:
    static constexpr const char* kKind = "HelpWindow";
    static constexpr const char* kTitle = "Quorvane File Signer Help";

    // The section of the topic's anchor; found stays false when the guide has no such section.
    explicit HelpWindow(int topic);
    const char* dialogKind() const override { return kKind; }

    bool found = false;
    std::string sectionTitle;
    std::string text;
};
