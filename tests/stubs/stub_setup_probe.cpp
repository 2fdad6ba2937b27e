// A stand-in for a setup program inside a self-installer's archive. Run as the setup, it notes
// its folder, starts a child that outlives it and exits at once; the child ("_isdel.exe" when the
// archive holds one, else a second copy of itself) waits a while and then leaves a marker, so a
// test sees whether the self-installer waited for it. Markers go to %QVN_PROBE_DIR%.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string ownFolder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path, n);
    return p.substr(0, p.find_last_of('\\') + 1);
}

std::string ownName() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path, n);
    return p.substr(p.find_last_of('\\') + 1);
}

void mark(const std::string& name, const std::string& text) {
    const char* dir = std::getenv("QVN_PROBE_DIR");
    if (!dir) return;
    std::string path = std::string(dir) + "\\" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "child") == 0) {
        Sleep(1500);
        // Still in place while it runs: the self-installer must not have deleted it yet.
        bool present =
            GetFileAttributesA((ownFolder() + ownName()).c_str()) != INVALID_FILE_ATTRIBUTES;
        mark(ownName() + "-done.txt", present ? ownFolder() : "deleted under me");
        return 0;
    }
    mark("setup-folder.txt", ownFolder());
    std::string child = ownFolder() + "_isdel.exe";
    if (GetFileAttributesA(child.c_str()) == INVALID_FILE_ATTRIBUTES)
        child = ownFolder() + ownName();
    std::string line = "\"" + child + "\" child";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(child.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return 3;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 0;
}
