#include "stubs/stub_command_line.h"

#include "stubs/stub_report.h"

namespace {

const char* skipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// Past the program's name, quoted or not.
const char* skipProgram(const char* p) {
    p = skipBlanks(p);
    if (*p == '"') {
        for (++p; *p && *p != '"'; ++p) {}
        return *p ? p + 1 : p;
    }
    while (*p && *p != ' ' && *p != '\t') ++p;
    return p;
}

// The folder of /D=, as setup reads it: the rest of the line, with or without quotes around the
// whole argument ("/D=C:\My Folder") or the folder alone (/D="C:\My Folder\"); a backslash
// before a closing quote may be written doubled.
int readFolder(const char* value, bool quoted, StubCommandLine& line) {
    if (*value == '"') {
        quoted = true;
        ++value;
    }
    // Cut short, the name would be another folder's.
    if (textLength(value) >= sizeof line.folder) {
        setFailure("The folder name is too long");
        return kStubFolderFailed;
    }
    textCopy(line.folder, sizeof line.folder, value);
    size_t n = textLength(line.folder);
    // Trailing blanks are no part of a folder name.
    while (n && line.folder[n - 1] == ' ') line.folder[--n] = 0;
    if (quoted && n && line.folder[n - 1] == '"') {
        line.folder[--n] = 0;
        if (n >= 2 && line.folder[n - 1] == '\\' && line.folder[n - 2] == '\\')
            line.folder[--n] = 0;
    }
    while (n && line.folder[n - 1] == ' ') line.folder[--n] = 0;
    if (n == 0) {
        setFailure("The /D= option names no folder");
        return kStubBadOption;
    }
    return kStubOk;
}

}  // namespace

int readCommandLine(StubCommandLine& line) {
    for (const char* p = skipBlanks(skipProgram(GetCommandLineA())); *p; p = skipBlanks(p)) {
        const char* q = *p == '"' ? p + 1 : p;
        if ((q[0] == '/' || q[0] == '-') && (q[1] == 'D' || q[1] == 'd') && q[2] == '=')
            return readFolder(q + 3, q != p, line);
        const char* end = p;
        while (*end && *end != ' ' && *end != '\t') ++end;
        if (end - p == 2 && (p[0] == '/' || p[0] == '-') && (p[1] == 'S' || p[1] == 's')) {
            line.silent = true;
        } else {
            char option[64] = {};
            for (int i = 0; i < 63 && p + i < end; ++i) option[i] = p[i];
            setFailure("Unknown option", option);
            return kStubBadOption;
        }
        p = end;
    }
    return kStubOk;
}

bool isRootFolder(const char* typed) {
    char full[MAX_PATH];
    if (typed[0] && typed[1] == ':' && typed[2] == 0) return true;  // the drive's current folder
    DWORD n = GetFullPathNameA(typed, MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH) return false;
    while (n > 1 && full[n - 1] == '\\') full[--n] = 0;
    if (full[1] == ':') return n <= 2;
    // A share: \\server\share is its own root.
    int separators = 0;
    for (const char* c = full + 2; *c; ++c) separators += *c == '\\';
    return full[0] == '\\' && full[1] == '\\' && separators <= 1;
}

bool ownPath(char (&path)[MAX_PATH]) {
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return n > 0 && n < MAX_PATH;
}
