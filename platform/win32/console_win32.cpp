/*
 * Tells whether standard input is a console or a disk file, and reads single keys without waiting
 * for Enter.
 */
#include "platform/console.h"

#include <conio.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <windows.h>

namespace platform {

void ensureStandardStreams() {}

bool standardInputIsConsole() {
    DWORD mode = 0;
    // GetConsoleMode fails on a handle that is not a console, so its success is the test.
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool standardInputIsFile() { return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_DISK; }

void makeStandardInputBinary() { _setmode(_fileno(stdin), _O_BINARY); }

int readConsoleKey() {
    int c = _getch();
    if (c < 0) return kKeyEnd;
    if (c == 0 || c == 0xE0) return 256 + _getch();  // function and arrow keys come in two parts
    return c;
}

}  // namespace platform
