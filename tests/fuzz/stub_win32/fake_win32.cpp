/*
 * Answers the Win32 calls of the code under test from a pretend disk in memory, so a fuzz run
 * touches no real file. Names pass through canonical before they are looked up, so different
 * spellings of one path meet at one entry in gFs. Open handles keep a path and a position, and the
 * bytes stay in gFs. A harness calls reset, adds its files, and then confine; from there on guard
 * aborts the run when a call would create, move or delete something outside the folder.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/fuzz/stub_win32/stub_file_system.h"

namespace fake_win32 {

namespace {

// The whole disk, keyed by canonical paths. Drives such as "C:" are never listed as folders; the
// lookups treat a path of two characters or fewer as present.
FileSystem gFs;
// Empty until the first confine call, and guard checks nothing until then. reset leaves it as it
// is.
std::string gConfined;
std::string gCommandLine = "stub.exe";
unsigned gTempCounter = 0;

struct Open {
    std::string path;
    uint32_t position = 0;
    bool writing = false;
};
std::map<intptr_t, Open> gHandles;
// Counts up and is not set back by reset, so a handle kept from an earlier run is not found
// instead of reaching a new file.
intptr_t gNextHandle = 16;

// Expects an upper-case part. An extension does not hide a device: "NUL .TXT" is cut at the dot to
// "NUL ", then trimmed to "NUL". COM1 to COM9 match, COM0 and COM10 do not.
bool isDevice(const std::string& part) {
    std::string base = part.substr(0, part.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    static const char* kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* n : kNames) {
        if (base == n) return true;
    }
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

// Aborts on a path that leaves the confined folder or names a device: the reader must never get
// that far with one.
void guard(const std::string& canon, const char* what) {
    if (gConfined.empty()) return;
    // The target folder itself fails as well, because its canonical form lacks the closing
    // backslash of gConfined.
    if (canon.compare(0, gConfined.size(), gConfined) != 0 || canon.size() == gConfined.size()) {
        std::fprintf(stderr, "%s outside the target folder: %s\n", what, canon.c_str());
        std::abort();
    }
    // Folder parts are tested like the last one, so "C:\OUT\AUX\X.TXT" aborts too.
    size_t start = 0;
    while (start < canon.size()) {
        size_t end = canon.find('\\', start);
        if (end == std::string::npos) end = canon.size();
        if (isDevice(canon.substr(start, end - start))) {
            std::fprintf(stderr, "%s names a device: %s\n", what, canon.c_str());
            std::abort();
        }
        start = end + 1;
    }
}

std::string parentOf(const std::string& canon) {
    size_t cut = canon.rfind('\\');
    return cut == std::string::npos ? std::string() : canon.substr(0, cut);
}

bool parentExists(const std::string& canon) {
    std::string parent = parentOf(canon);
    return parent.size() <= 2 || gFs.folders.count(parent) != 0;
}

}  // namespace

// Folds case, slashes, dots and trailing blanks into one spelling: "c:/out/./a. " gives
// "C:\OUT\A", and "C:\OUT\..\X" gives "C:\X".
std::string canonical(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    std::string text = path;
    for (char& c : text) {
        if (c == '/') c = '\\';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    while (start <= text.size()) {
        size_t end = text.find('\\', start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        // Taken before the trimming below, which would turn ".." into an empty part and lose the
        // climb.
        bool dotsOnly = !part.empty() && part.find_first_not_of(". ") == std::string::npos;
        size_t dots = 0;
        for (char c : part) dots += c == '.';
        while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
        if (dotsOnly && dots >= 2) {
            // The first part stays, so no number of climbs removes the drive.
            if (parts.size() > 1) parts.pop_back();
        } else if (!part.empty()) {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "\\") + p;
    return out;
}

void reset(const std::string& root, const std::string& path, const std::vector<uint8_t>& bytes) {
    gFs = FileSystem();
    gHandles.clear();
    gTempCounter = 0;
    std::string canon = canonical(root);
    // Starting at 3 skips the drive. "C:\OUT\SUB" enters "C:\OUT" and then "C:\OUT\SUB"; a bare
    // "C:\" enters nothing.
    for (size_t i = 3; i <= canon.size(); ++i) {
        if (i == canon.size() || canon[i] == '\\') gFs.folders.insert(canon.substr(0, i));
    }
    gFs.files[canonical(path)] = bytes;
}

// Not guarded, and makes the folders above the file as needed; the file's own path is not entered
// as a folder.
void addFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string canon = canonical(path);
    for (size_t i = 3; i < canon.size(); ++i) {
        if (canon[i] == '\\') gFs.folders.insert(canon.substr(0, i));
    }
    gFs.files[canon] = bytes;
}

// Returns a copy, so later calls do not change a snapshot already taken.
FileSystem snapshot() { return gFs; }

bool sameAs(const FileSystem& other) {
    return gFs.files == other.files && gFs.folders == other.folders;
}

// The closing backslash makes the prefix test end on a whole name: with "C:\OUT\", the path
// "C:\OUTER\X" does not pass.
void confine(const std::string& folder) { gConfined = canonical(folder) + "\\"; }

void setCommandLine(const std::string& line) { gCommandLine = line; }

}  // namespace fake_win32

using namespace fake_win32;

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
    std::string canon = canonical(name);
    bool writing = (access & GENERIC_WRITE) != 0;
    // Only writing is guarded, because the program's own file is read from outside the target
    // folder.
    if (writing) {
        guard(canon, "a file created");
        if (gFs.folders.count(canon) || !parentExists(canon)) return INVALID_HANDLE_VALUE;
        if (disposition == CREATE_NEW && gFs.files.count(canon)) return INVALID_HANDLE_VALUE;
        if (disposition == CREATE_ALWAYS) gFs.files[canon].clear();
    } else if (!gFs.files.count(canon)) {
        return INVALID_HANDLE_VALUE;
    }
    intptr_t h = gNextHandle++;
    gHandles[h] = Open{canon, 0, writing};
    return reinterpret_cast<HANDLE>(h);
}

BOOL ReadFile(HANDLE h, void* buffer, DWORD n, DWORD* got, void*) {
    auto it = gHandles.find(reinterpret_cast<intptr_t>(h));
    if (it == gHandles.end()) return FALSE;
    const std::vector<uint8_t>& bytes = gFs.files[it->second.path];
    uint32_t at = it->second.position;
    // At or past the end the count is 0 and the call still succeeds, which is how Win32 reports
    // end of file. With 10 bytes, position 8 and n 4, it is 2.
    uint32_t count =
        at >= bytes.size() ? 0 : static_cast<uint32_t>(std::min<size_t>(n, bytes.size() - at));
    if (count) std::memcpy(buffer, bytes.data() + at, count);
    it->second.position += count;
    *got = count;
    return TRUE;
}

BOOL WriteFile(HANDLE h, const void* data, DWORD n, DWORD* done, void*) {
    auto it = gHandles.find(reinterpret_cast<intptr_t>(h));
    *done = 0;
    if (it == gHandles.end()) return TRUE;  // standard error: nowhere
    // Data goes on the end of the file; the handle's position is neither used nor moved.
    std::vector<uint8_t>& bytes = gFs.files[it->second.path];
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + n);
    *done = n;
    return TRUE;
}

BOOL CloseHandle(HANDLE h) { return gHandles.erase(reinterpret_cast<intptr_t>(h)) ? TRUE : FALSE; }

DWORD GetFileSize(HANDLE h, DWORD* high) {
    *high = 0;
    auto it = gHandles.find(reinterpret_cast<intptr_t>(h));
    return it == gHandles.end() ? INVALID_FILE_SIZE
                                : static_cast<DWORD>(gFs.files[it->second.path].size());
}

DWORD SetFilePointer(HANDLE h, LONG position, LONG*, DWORD) {
    auto it = gHandles.find(reinterpret_cast<intptr_t>(h));
    if (it == gHandles.end()) return INVALID_SET_FILE_POINTER;
    // Counted from the start of the file. A position past the end is accepted, and ReadFile then
    // gives 0 bytes.
    it->second.position = static_cast<uint32_t>(position);
    return static_cast<DWORD>(position);
}

DWORD GetLastError() { return 5; }

BOOL DeleteFileA(LPCSTR name) {
    std::string canon = canonical(name);
    // Comes before the lookup, so even asking for a file that does not exist aborts when it lies
    // outside.
    guard(canon, "a file deleted");
    return gFs.files.erase(canon) ? TRUE : FALSE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    std::string a = canonical(from), b = canonical(to);
    guard(a, "a file moved");
    guard(b, "a file moved");
    if (!gFs.files.count(a) || gFs.folders.count(b) || !parentExists(b)) return FALSE;
    if (gFs.files.count(b) && !(flags & MOVEFILE_REPLACE_EXISTING)) return FALSE;
    // The bytes are held apart while the old entry goes, so a file moved onto itself with the
    // replace flag keeps its contents.
    std::vector<uint8_t> bytes = std::move(gFs.files[a]);
    gFs.files.erase(a);
    gFs.files[b] = std::move(bytes);
    return TRUE;
}

UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT, LPSTR out) {
    std::string dir = canonical(folder);
    if (!gFs.folders.count(dir)) return 0;
    for (;;) {
        char name[32];
        // Three prefix letters, four hexadecimal digits and ".TMP" make 11 characters, such as
        // "QVN0001.TMP". reset restarts the counter, so the same input meets the same names again.
        std::snprintf(name, sizeof name, "%.3s%04X.TMP", prefix, ++gTempCounter & 0xFFFF);
        std::string path = std::string(folder) + "\\" + name;
        std::string canon = canonical(path);
        if (gFs.files.count(canon) || gFs.folders.count(canon)) continue;
        guard(canon, "a scratch file");
        // The lookup alone creates the empty file, which reserves the name as Win32 does.
        gFs.files[canon];
        std::snprintf(out, MAX_PATH, "%s", path.c_str());
        return 1;
    }
}

DWORD GetFileAttributesA(LPCSTR name) {
    std::string canon = canonical(name);
    if (gFs.folders.count(canon) || canon.size() <= 2) return FILE_ATTRIBUTE_DIRECTORY;
    return gFs.files.count(canon) ? FILE_ATTRIBUTE_NORMAL : INVALID_FILE_ATTRIBUTES;
}

BOOL SetFileAttributesA(LPCSTR name, DWORD) {
    return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}

BOOL CreateDirectoryA(LPCSTR name, void*) {
    std::string canon = canonical(name);
    // Must stay ahead of guard: making the target folder again is a plain failure here, while
    // guard would abort on it.
    if (gFs.folders.count(canon) || gFs.files.count(canon) || canon.size() <= 2) return FALSE;
    guard(canon, "a folder created");
    if (!parentExists(canon)) return FALSE;
    gFs.folders.insert(canon);
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR name) {
    std::string canon = canonical(name);
    guard(canon, "a folder removed");
    if (!gFs.folders.count(canon)) return FALSE;
    std::string below = canon + "\\";
    // Paths are sorted, so the first one not below "C:\OUT\SUB\" tells whether the folder still
    // holds a file.
    auto f = gFs.files.lower_bound(below);
    if (f != gFs.files.end() && f->first.compare(0, below.size(), below) == 0) return FALSE;
    auto d = gFs.folders.upper_bound(canon);
    if (d != gFs.folders.end() && d->compare(0, below.size(), below) == 0) return FALSE;
    gFs.folders.erase(canon);
    return TRUE;
}

// File times are not kept: these calls succeed and drop or zero them.
BOOL SetFileTime(HANDLE, const FILETIME*, const FILETIME*, const FILETIME*) { return TRUE; }
BOOL DosDateTimeToFileTime(WORD, WORD, FILETIME* t) {
    t->dwLowDateTime = t->dwHighDateTime = 0;
    return TRUE;
}
BOOL LocalFileTimeToFileTime(const FILETIME* a, FILETIME* b) {
    *b = *a;
    return TRUE;
}

UINT GetACP() { return CP_UTF8; }

// Reads up to the NUL, whatever length is passed, and counts the NUL in the result. Text that does
// not fit returns 0.
int MultiByteToWideChar(UINT, DWORD, LPCSTR text, int, WCHAR* out, int size) {
    int n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text);; ++p) {
        if (n >= size) return 0;
        out[n++] = static_cast<WCHAR>(*p);  // code page 437 read as Latin-1 is near enough here
        if (*p == 0) return n;
    }
}

int WideCharToMultiByte(UINT, DWORD, const WCHAR* text, int, LPSTR out, int size, LPCSTR, BOOL*) {
    int n = 0;
    for (const WCHAR* p = text;; ++p) {
        unsigned c = static_cast<unsigned>(*p);
        char bytes[2];
        // Two bytes reach 0x7FF, ample for MultiByteToWideChar above, which gives at most 0xFF.
        // 0xE9 becomes 0xC3 0xA9.
        int k = c < 0x80 ? 1 : 2;
        if (k == 1) {
            bytes[0] = static_cast<char>(c);
        } else {
            bytes[0] = static_cast<char>(0xC0 | (c >> 6));
            bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        }
        if (n + k > size) return 0;
        std::memcpy(out + n, bytes, static_cast<size_t>(k));
        n += k;
        if (c == 0) return n;
    }
}

// Points into gCommandLine itself, so the next setCommandLine may leave an earlier pointer
// dangling.
LPSTR GetCommandLineA() { return &gCommandLine[0]; }

DWORD GetModuleFileNameA(void*, LPSTR out, DWORD size) {
    return static_cast<DWORD>(std::snprintf(out, size, "Z:\\SELF.EXE"));
}

DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR out, LPSTR*) {
    std::string full = name;
    if (!(full.size() >= 2 && full[1] == ':')) full = "C:\\CURRENT\\" + full;
    // Too small a buffer returns the size needed with the NUL, success the length without it.
    // "A.TXT" becomes 16 characters: size 16 returns 17, size 17 returns 16.
    if (full.size() + 1 > size) return static_cast<DWORD>(full.size() + 1);
    std::memcpy(out, full.c_str(), full.size() + 1);
    return static_cast<DWORD>(full.size());
}

// WriteFile finds no entry for this handle and discards the output.
HANDLE GetStdHandle(DWORD) { return INVALID_HANDLE_VALUE; }
BOOL AttachConsole(DWORD) { return FALSE; }
int MessageBoxA(HWND, LPCSTR, LPCSTR, UINT) { return 1; }
// Compares as paths and tells only equal from different, not which comes first.
int lstrcmpiA(LPCSTR a, LPCSTR b) { return canonical(a) == canonical(b) ? 0 : 1; }
