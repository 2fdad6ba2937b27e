/*
 * Keeps the reason of a failure and reports it, with text helpers that work on fixed buffers.
 * setFailure stores the text in one shared buffer, and reportFailure later writes it to standard
 * error and may show it.
 */
#include "stubs/stub_report.h"

#include <windows.h>

namespace {

char gReason[600];

void writeError(const char* text) {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err == nullptr || err == INVALID_HANDLE_VALUE) {
        // A windowed program started from a console has no standard error of its own.
        if (AttachConsole(ATTACH_PARENT_PROCESS)) err = GetStdHandle(STD_ERROR_HANDLE);
    }
    if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(err, text, static_cast<DWORD>(textLength(text)), &written, nullptr);
    WriteFile(err, "\r\n", 2, &written, nullptr);
}

}  // namespace

size_t textLength(const char* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

void textCopy(char* out, size_t size, const char* text) {
    if (size == 0) return;
    out[0] = 0;
    textAppend(out, size, text);
}

// out must already hold a terminated text and size must be at least 1. Text that does not fit is
// cut: abcdef into an empty buffer of 4 leaves abc.
void textAppend(char* out, size_t size, const char* text) {
    size_t n = textLength(out);
    while (*text && n + 1 < size) out[n++] = *text++;
    out[n] = 0;
}

bool textEqualNoCase(const char* a, const char* b) { return lstrcmpiA(a, b) == 0; }

void textAppendNumber(char* out, size_t size, unsigned long value) {
    char digits[12];
    int n = 0;
    // Digits come out last first, so 407 is collected as 7, 0, 4 and turned round below. The loop
    // runs at least once, which gives 0 its digit.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    char text[12];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    text[n] = 0;
    textAppend(out, size, text);
}

void setFailure(const char* reason, const char* subject) {
    // A filled buffer marks a recorded failure; nothing clears it, so the first reason lasts until
    // the program ends.
    if (gReason[0]) return;
    textCopy(gReason, sizeof gReason, reason);
    if (subject) {
        textAppend(gReason, sizeof gReason, ": ");
        textAppend(gReason, sizeof gReason, subject);
    }
}

const char* failureReason() { return gReason[0] ? gReason : "unknown failure"; }

int reportFailure(int code, const char* title, bool silent) {
    writeError(failureReason());
    if (!silent) MessageBoxA(nullptr, failureReason(), title, MB_OK | MB_ICONWARNING);
    return code;
}
