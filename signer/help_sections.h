// The user's guide's sections as the build takes them from vanemark.html (the table is made by
// signer/help/guide_sections.py), for the help window of the program's own.
#pragma once

struct HelpSection {
    const char* anchor;  // the heading's id, as helpGuideSection names it
    const char* title;   // the heading's text
    const char* text;    // what follows up to the next heading, as plain text with "\n" lines
};

extern const HelpSection kHelpSections[];
extern const int kHelpSectionCount;
