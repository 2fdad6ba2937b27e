/*
 * Starts a setup program, waits until it and its helpers are done, and can delete a folder tree.
 * The wait watches a job object holding the setup and its children, and optionally a program name,
 * for setups that hand over to another process. It polls, calling the caller's pump between rounds
 * so that windows stay responsive.
 */
#include "stubs/setup_wait.h"

#include <tlhelp32.h>

#include "stubs/stub_report.h"

namespace {

// Both "C:\a\setup.exe" and "C:setup.exe" give "setup.exe"; a path ending in a separator gives an
// empty name.
const char* baseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    }
    return base;
}

// Matches by file name alone, so a process started by someone else counts too. A failed snapshot
// reads as not running.
bool imageRunning(const char* name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32 entry;
    // Process32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32First(snapshot, &entry); more && !found;
         more = Process32Next(snapshot, &entry)) {
        found = textEqualNoCase(baseName(entry.szExeFile), name);
    }
    CloseHandle(snapshot);
    return found;
}

bool jobEmpty(HANDLE job, HANDLE setup) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info;
    if (job && QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info,
                                         sizeof info, nullptr))
        return info.ActiveProcesses == 0;
    // Without a job only the setup itself can be watched.
    return WaitForSingleObject(setup, 0) == WAIT_OBJECT_0;
}

}  // namespace

bool runSetupAndWait(const char* program, const char* folder, const char* waitName,
                     void (*pump)(void*), void* pumpContext, DWORD& exitCode) {
    char path[MAX_PATH], commandLine[MAX_PATH + 2];
    // A leading backslash or a drive colon marks a full path. Otherwise folder is put in front as
    // it stands, so it must end in a backslash.
    bool relative = program[0] != '\\' && program[1] != ':';
    textCopy(path, sizeof path, relative ? folder : "");
    textAppend(path, sizeof path, program);
    textCopy(commandLine, sizeof commandLine, "\"");
    textAppend(commandLine, sizeof commandLine, path);
    textAppend(commandLine, sizeof commandLine, "\"");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // Started suspended so that it joins the job before it can launch children, which would
    // otherwise escape the count.
    if (!CreateProcessA(path, commandLine, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        folder, &startup, &process)) {
        setFailure("Cannot start the setup program", path);
        return false;
    }
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    if (job && !AssignProcessToJobObject(job, process.hProcess)) {
        CloseHandle(job);
        job = nullptr;
    }
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);

    const char* name = waitName && waitName[0] ? baseName(waitName) : nullptr;
    bool seen = false;
    for (;;) {
        bool running = name && imageRunning(name);
        seen = seen || running;
        // Once seen, the named program alone decides, even if the job still has processes. Until
        // then an empty job ends the wait, so a name that never appears cannot block it forever.
        if (name && seen && !running) break;
        if (!running && jobEmpty(job, process.hProcess)) break;
        if (pump) pump(pumpContext);
        // With no handles given, this returns on new input or after 100 ms, which sets the polling
        // pace.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
    WaitForSingleObject(process.hProcess, 0);
    // The setup may still be running when the named program ended the wait; that case and an
    // unreadable code are reported as 0.
    if (!GetExitCodeProcess(process.hProcess, &exitCode) || exitCode == STILL_ACTIVE) exitCode = 0;
    CloseHandle(process.hProcess);
    if (job) CloseHandle(job);
    return true;
}

// The folder must end in a backslash, since names are appended directly. Contents go first because
// RemoveDirectoryA takes only empty folders; failures are passed over and leave their entries
// behind.
void deleteTree(const char* folder) {
    char pattern[MAX_PATH];
    textCopy(pattern, sizeof pattern, folder);
    textAppend(pattern, sizeof pattern, "*");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const char* n = found.cFileName;
            // Following ".." would delete the parent's contents. In a do loop, continue still runs
            // FindNextFileA.
            if ((n[0] == '.' && n[1] == 0) || (n[0] == '.' && n[1] == '.' && n[2] == 0)) continue;
            char path[MAX_PATH];
            textCopy(path, sizeof path, folder);
            textAppend(path, sizeof path, n);
            DWORD a = found.dwFileAttributes;
            // Junctions and directory links are removed themselves, not entered, so their targets
            // keep their files.
            if ((a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT)) {
                textAppend(path, sizeof path, "\\");
                deleteTree(path);
            } else if (a & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveDirectoryA(path);
            } else {
                SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path);
            }
        } while (FindNextFileA(search, &found));
        // The open search holds the folder, so it is closed before the folder is removed.
        FindClose(search);
    }
    RemoveDirectoryA(folder);
}
