// The unattended options installers on Windows take: /S runs without dialogs, /D=<folder> names
// the target folder. As there, /D= comes last and takes the rest of the line, blanks included;
// quotes around the argument or the folder are taken off.
#pragma once

#include <windows.h>

struct StubCommandLine {
    bool silent = false;
    char folder[MAX_PATH] = {};  // empty: the stored folder
};

// Reads the process's own command line: kStubOk, or with the reason set kStubBadOption for an
// unknown option or a /D= that names no folder, and kStubFolderFailed for a /D= folder too long
// to keep whole.
int readCommandLine(StubCommandLine& line);

// True for a bare drive ("C:", its current folder) or a folder that is the root of a drive or a
// share: unpacking there spreads the files over a whole drive.
bool isRootFolder(const char* typed);

// The program's own full path.
bool ownPath(char (&path)[MAX_PATH]);
