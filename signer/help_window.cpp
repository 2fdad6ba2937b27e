/*
 * Finds the topic's anchor in the guide's section table and copies the first match; without one,
 * title and text stay empty.
 */
#include "signer/help_window.h"

#include <cstring>

#include "signer/help_guide.h"
#include "signer/help_sections.h"

HelpWindow::HelpWindow(int topic) {
    const char* anchor = helpGuideSection(topic);
    for (int i = 0; i < kHelpSectionCount; ++i) {
        if (std::strcmp(kHelpSections[i].anchor, anchor) != 0) continue;
        found = true;
        sectionTitle = kHelpSections[i].title;
        text = kHelpSections[i].text;
        return;
    }
}
