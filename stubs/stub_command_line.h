// The unattended options installers on Windows take: /S runs without dialogs, /D=<folder> names
// the target folder. As there, /D= comes last and takes the rest of the line, blanks included,
// without quotes.
#pragma once

#include <windows.h>

struct StubCommandLine {
    bool silent = false;
    char folder[MAX_PATH] = {};  // empty: the stored folder
};

// Reads the process's own command line. False (with the reason set) for an unknown option.
bool readCommandLine(StubCommandLine& line);

// The program's own full path.
bool ownPath(char (&path)[MAX_PATH]);
