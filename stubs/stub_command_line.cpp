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

}  // namespace

int readCommandLine(StubCommandLine& line) {
    for (const char* p = skipBlanks(skipProgram(GetCommandLineA())); *p; p = skipBlanks(p)) {
        if ((p[0] == '/' || p[0] == '-') && (p[1] == 'D' || p[1] == 'd') && p[2] == '=') {
            // Cut short, the name would be another folder's.
            if (textLength(p + 3) >= sizeof line.folder) {
                setFailure("The folder name is too long");
                return kStubFolderFailed;
            }
            textCopy(line.folder, sizeof line.folder, p + 3);
            // Trailing blanks are no part of a folder name.
            for (size_t n = textLength(line.folder); n && line.folder[n - 1] == ' ';)
                line.folder[--n] = 0;
            return kStubOk;
        }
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

bool ownPath(char (&path)[MAX_PATH]) {
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return n > 0 && n < MAX_PATH;
}
