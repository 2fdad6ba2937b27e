// Console input for the command-line signer's pass-phrase prompt, and standard input as a file.
#pragma once

namespace platform {

// Opens the null device on any of the three standard descriptors that is closed, so that the
// first file the program opens never stands in for one of them. Nothing to do on Windows.
void ensureStandardStreams();

// True when standard input is an interactive console (not a pipe or a file).
bool standardInputIsConsole();

// True when standard input is a regular file (a redirection), which can be read at any offset.
bool standardInputIsFile();
// Standard input then gives its bytes unchanged (Windows would turn CR LF into LF and stop at ^Z).
void makeStandardInputBinary();

inline constexpr int kKeyEnd = -1;  // no more input
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;

// Reads one key from the console without echo. Returns the character (0-255), kKeyEnter for Enter,
// kKeyEscape for ESC, kKeyEnd when input has ended; extended keys come back as values above 255.
int readConsoleKey();

}  // namespace platform
