// The unattended options installers on Windows take: /S runs without dialogs, /D=<folder> names
// the target folder. As there, /D= comes last and takes the rest of the line, blanks included,
// without quotes.
#pragma once

#include <windows.h>

struct StubCommandLine {
    bool silent = false;
    char folder[MAX_PATH] = {};  // empty: the stored folder
};

// Reads the process's own command line: kStubOk, or with the reason set kStubBadOption for an
// unknown option and kStubFolderFailed for a /D= folder too long to keep whole.
int readCommandLine(StubCommandLine& line);

// The program's own full path.
bool ownPath(char (&path)[MAX_PATH]);
