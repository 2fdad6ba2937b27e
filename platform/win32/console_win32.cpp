#include "platform/console.h"

#include <conio.h>
#include <windows.h>

namespace platform {

void ensureStandardStreams() {}

bool standardInputIsConsole() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool standardOutputIsConsole() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool standardErrorIsConsole() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

int readConsoleKey() {
    int c = _getch();
    if (c < 0) return kKeyEnd;
    if (c == 0 || c == 0xE0) return 256 + _getch();  // function and arrow keys come in two parts
    return c;
}

}  // namespace platform
