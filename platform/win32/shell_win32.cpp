/*
 * Creates and reads shortcut files through the shell's COM objects, starts programs and looks up
 * the user's shell folders. Both shortcut functions follow the same path: widen the file name,
 * open a COM session, create a shell link object, then ask it for IPersistFile to save or load.
 * The session is declared before the interface pointers, so they are released before COM is
 * closed.
 */
#include "platform/shell.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <vector>

namespace platform {

namespace {

// The component library is taken for one shortcut at a time and released after it.
class ComSession {
  public:
    // CoInitialize also succeeds when the thread is already initialised, and each success needs
    // its own CoUninitialize.
    ComSession() : ok_(SUCCEEDED(CoInitialize(nullptr))) {}
    ~ComSession() {
        if (ok_) CoUninitialize();
    }
    bool ok() const { return ok_; }

  private:
    bool ok_;
};

template <typename T>
class ComPtr {
  public:
    // p stays null if the call that should fill it failed, so there may be nothing to release.
    ~ComPtr() {
        if (p) p->Release();
    }
    T* p = nullptr;
};

bool wideLinkPath(const std::string& linkPath, WCHAR (&wide)[MAX_PATH + 1]) {
    if (linkPath.size() > MAX_PATH) return false;
    // A length of -1 converts the terminator too, which takes the extra element of the array.
    int n = MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH + 1);
    return n > 0;
}

}  // namespace

bool createShellLink(const ShellLink& link, const std::string& linkPath) {
    WCHAR wide[MAX_PATH + 1];
    if (!wideLinkPath(linkPath, wide)) return false;
    ComSession com;
    if (!com.ok()) return false;
    ComPtr<IShellLinkA> shellLink;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shellLink.p)))) {
        return false;
    }
    shellLink.p->SetPath(link.target.c_str());
    shellLink.p->SetArguments(link.arguments.c_str());
    shellLink.p->SetDescription(link.description.c_str());
    ComPtr<IPersistFile> file;
    if (FAILED(shellLink.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p)))) {
        return false;
    }
    // Nothing reaches the disk before Save; the setters above only change the object in memory.
    return SUCCEEDED(file.p->Save(wide, TRUE));
}

bool readShellLink(const std::string& linkPath, ShellLink& link) {
    WCHAR wide[MAX_PATH + 1];
    if (!wideLinkPath(linkPath, wide)) return false;
    ComSession com;
    if (!com.ok()) return false;
    ComPtr<IShellLinkA> shellLink;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shellLink.p)))) {
        return false;
    }
    ComPtr<IPersistFile> file;
    if (FAILED(shellLink.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))) ||
        FAILED(file.p->Load(wide, STGM_READ))) {
        return false;
    }
    char buffer[1024];
    // SLGP_RAWPATH returns the target as stored, with environment variables not expanded.
    if (FAILED(shellLink.p->GetPath(buffer, sizeof buffer, nullptr, SLGP_RAWPATH))) return false;
    link.target = buffer;
    // Cleared so that a failing call leaves an empty text and not the one read before it.
    buffer[0] = 0;
    shellLink.p->GetArguments(buffer, sizeof buffer);
    link.arguments = buffer;
    buffer[0] = 0;
    shellLink.p->GetDescription(buffer, sizeof buffer);
    link.description = buffer;
    return true;
}

bool startProgram(const std::string& program, const std::string& commandLine) {
    // CreateProcessA takes a non-const command line, so it gets a writable, terminated copy.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                        NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    // Closing the handles does not end the program; it runs on, and nothing here waits for it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// Opens the registry path level by level, closing each parent. A missing level or value gives
// nullopt, and REG_EXPAND_SZ text is returned unexpanded.
std::optional<std::string> shellFolder(const std::string& name) {
    HKEY key = HKEY_CURRENT_USER;
    bool owned = false;
    for (const char* part :
         {"Software", "microsoft", "Windows", "CurrentVersion", "explorer", "Shell Folders"}) {
        HKEY next = nullptr;
        LONG rc = RegOpenKeyExA(key, part, 0, KEY_READ, &next);
        if (owned) RegCloseKey(key);
        if (rc != ERROR_SUCCESS) return std::nullopt;
        key = next;
        owned = true;
    }
    char buffer[262] = {};
    DWORD type = 0;
    // One less than the buffer, so that a value of 261 bytes still leaves room for the terminator
    // at index 261.
    DWORD size = 261;
    LONG rc =
        RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
    buffer[size < sizeof buffer ? size : sizeof buffer - 1] = '\0';
    return std::string(buffer);
}

}  // namespace platform
