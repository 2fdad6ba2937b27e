/*
 * Wraps the ANSI Win32 file calls in functions that take std::string paths and show failure as
 * false, null or an empty result. Times and sizes travel as 64-bit numbers, joined from the two
 * 32-bit halves Windows uses. Where sharing, creation or link handling matters, a Win32 handle is
 * opened first and then handed through a descriptor into a FILE*, which owns it from there on. The
 * last part sorts output paths: outputKindOf tells devices from files and folders, and
 * writeIntoStream copies a file into a path that namesDevice accepts.
 */
#include "platform/files.h"
#include "platform/output_replace.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace platform {

namespace {

// Joined by shifting rather than by a pointer cast, since FILETIME is only aligned for 32-bit
// access. High 1 and low 2 give 0x100000002.
uint64_t toUint64(const FILETIME& ft) {
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME toFiletime(uint64_t v) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(v & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
    return ft;
}

// An empty folder stays empty, so a name joined to it is relative to the current directory. "C:"
// also stays as it is, because a backslash would turn the drive's current folder into its root.
std::string withSeparator(const std::string& folder) {
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/' || folder.back() == ':') {
        return folder;
    }
    return folder + '\\';
}

}  // namespace

// A folder gives false, and so does a path whose attributes cannot be read.
bool fileExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// On failure attributes keeps the value the caller put there.
bool getFileAttributes(const std::string& path, uint32_t& attributes) {
    DWORD a = GetFileAttributesA(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return false;
    attributes = a;
    return true;
}

bool setFileAttributes(const std::string& path, uint32_t attributes) {
    // Reading them costs far less than setting them, which opens the file (under Wine a round
    // trip to its server each time).
    if (GetFileAttributesA(path.c_str()) == attributes) return true;
    return SetFileAttributesA(path.c_str(), attributes) != 0;
}

bool getFileTimes(const std::string& path, FileTimes& times) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    times.creation = toUint64(data.ftCreationTime);
    times.lastAccess = toUint64(data.ftLastAccessTime);
    times.lastWrite = toUint64(data.ftLastWriteTime);
    return true;
}

bool setFileTimes(const std::string& path, const FileTimes& times) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFile open a folder, so this works for folders
    // too. FILE_WRITE_ATTRIBUTES is all that SetFileTime needs.
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    FILETIME c = toFiletime(times.creation);
    FILETIME a = toFiletime(times.lastAccess);
    FILETIME w = toFiletime(times.lastWrite);
    BOOL ok = SetFileTime(h, &c, &a, &w);
    CloseHandle(h);
    return ok != 0;
}

bool setFileTimes(FILE* stream, const FileTimes& times) {
    // The handle still belongs to the stream, so it must not be closed here.
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (h == INVALID_HANDLE_VALUE) return false;
    FILETIME c = toFiletime(times.creation);
    FILETIME a = toFiletime(times.lastAccess);
    FILETIME w = toFiletime(times.lastWrite);
    return SetFileTime(h, &c, &a, &w) != 0;
}

bool getFileSize(const std::string& path, uint64_t& size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

bool copyFile(const std::string& from, const std::string& to, bool replace) {
    // CopyFileA asks whether to fail if the target exists, the opposite of replace, hence the
    // swapped values.
    return CopyFileA(from.c_str(), to.c_str(), replace ? FALSE : TRUE) != 0;
}

bool deleteFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

OutputCacheDrop::OutputCacheDrop(const std::string&, const std::string&) {}

// The old file is renamed to a spare name, the new one takes its place, and the spare is deleted.
// If the second step fails, the old file is renamed back. Between the first two steps nothing
// exists under the target name.
bool moveFileReplacing(const std::string& from, const std::string& to) {
    // As natively: the old file moves aside first, so that the host never renames over it (which
    // forces a write-back of the whole new file) and it survives until the new one is in place.
    DWORD attributes = GetFileAttributesA(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            // For "a.exe" in process 1234 the spare names are "a.exe.old1234-0", "a.exe.old1234-1"
            // and so on.
            std::string aside =
                to + ".old" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
            if (!MoveFileExA(to.c_str(), aside.c_str(), 0)) {
                // Only a spare name already in use leads to another attempt. Other errors would
                // come back with the next name too, so they leave the loop for the direct
                // replacement at the end.
                if (GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS)
                    continue;
                break;
            }
            // MOVEFILE_COPY_ALLOWED lets the move cross to another volume, where a plain rename
            // fails.
            if (!MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_COPY_ALLOWED)) {
                // Moving the old file back can change the last error, so the code of the failed
                // move is kept and restored for the caller.
                DWORD saved = GetLastError();
                MoveFileExA(aside.c_str(), to.c_str(), 0);
                SetLastError(saved);
                return false;
            }
            // DeleteFile refuses read-only files, so the attributes are reset first. The new file
            // is already in place, so the result no longer depends on the deletion.
            SetFileAttributesA(aside.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(aside.c_str());
            return true;
        }
    }
    // Reached when the target is missing or a folder, when it could not be moved aside, or when
    // all 100 spare names were taken.
    return MoveFileExA(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
}

// The pattern is matched by Windows within this one folder, without descending. An empty list can
// mean no match or a search that could not start.
std::vector<FoundFile> findFiles(const std::string& folder, const std::string& pattern) {
    std::vector<FoundFile> found;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((withSeparator(folder) + pattern).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return found;
    do {
        std::string name = data.cFileName;
        // In a do-while loop, continue still evaluates the condition, so the search moves on to
        // the next entry.
        if (name == "." || name == "..") continue;
        FoundFile f;
        f.name = name;
        f.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // True for any reparse point, so junctions count as well as symbolic links.
        f.isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        f.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        f.creationTime = toUint64(data.ftCreationTime);
        found.push_back(f);
    } while (FindNextFileA(h, &data));
    FindClose(h);
    return found;
}

bool folderExists(const std::string& path) {
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(path.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Makes the last level only: the parent must exist, and a folder that is already there counts as
// failure.
bool createFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }

// Windows removes only an empty folder.
bool removeFolder(const std::string& path) { return RemoveDirectoryA(path.c_str()) != 0; }

std::string makeTempFile(const std::string& folder, const std::string& prefix) {
    char buffer[MAX_PATH + 1];
    std::string dir = folder.empty() ? std::string(".") : folder;
    // With 0 as the number, Windows picks a free name and also creates the empty file, so the
    // caller has a file to remove later. Only the first three characters of the prefix are used.
    if (GetTempFileNameA(dir.c_str(), prefix.c_str(), 0, buffer) == 0) return "";
    return buffer;
}

// Creates a new file under a name not yet in use and opens it for binary writing. path is set only
// on success; the caller then closes the stream and removes the file.
FILE* createScratchFile(const std::string& folder, const std::string& prefix, std::string& path) {
    std::string base = withSeparator(folder.empty() ? std::string(".") : folder) + prefix;
    // Threads of one run that create files in the same folder at the same moment start apart.
    DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 16) ^ (GetCurrentThreadId() << 4);
    // The step of 7919 (0x1EEF) spreads the attempts: a seed of 0 tries 00000000.tmp, then
    // 00001EEF.tmp. The sum wraps at 32 bits, so it always fits eight digits, and an odd step
    // repeats no name within the loop.
    for (DWORD attempt = 0; attempt < 1000; ++attempt) {
        char unique[16];
        std::snprintf(unique, sizeof unique, "%08lX.tmp",
                      static_cast<unsigned long>(seed + attempt * 7919u));
        std::string name = base + unique;
        // CREATE_NEW never opens an existing name, a reparse point included.
        HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // Only a name in use is worth another attempt; an error such as a missing folder would
            // meet each name alike.
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return nullptr;
        }
        int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY);
        FILE* file = fd < 0 ? nullptr : _fdopen(fd, "wb");
        if (file == nullptr) {
            // The descriptor takes over the handle once _open_osfhandle succeeds, and _close
            // closes both. Exactly one of the two is closed here, since closing both would close
            // the handle twice.
            if (fd < 0) {
                CloseHandle(h);
            } else {
                _close(fd);
            }
            DeleteFileA(name.c_str());
            return nullptr;
        }
        path = name;
        return file;
    }
    return nullptr;
}

// Unlike fileExists, this counts folders as well.
bool nameTaken(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isLink(const std::string& path) {
    // The attributes are those of the link itself, not of its target, so a link that points
    // nowhere is still recognised.
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Gives the full path with links followed, without the "\\?\" prefix. The path must exist, because
// it has to be opened; an empty string means failure.
std::string resolvedPath(const std::string& path) {
    // Windows before Vista has no final path; there a full path stands in, following no link.
    using FinalPath = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
    // Looked up at run time, and just once, because a direct import of a function the system lacks
    // would keep the program from loading.
    static const FinalPath finalPath = reinterpret_cast<FinalPath>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleA")));
    std::string name = path.empty() ? std::string(".") : path;
    // No access rights are needed to ask for a name, so 0 also opens files that cannot be read.
    // The backup flag admits folders.
    HANDLE h = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "";
    char buffer[MAX_PATH * 4];
    DWORD n = 0;
    if (finalPath != nullptr) {
        n = finalPath(h, buffer, sizeof buffer, 0);
    } else {
        n = GetFullPathNameA(name.c_str(), sizeof buffer, buffer, nullptr);
    }
    CloseHandle(h);
    // When the buffer is too small, both calls return the size they need, so a value this large
    // means the buffer holds no usable path.
    if (n == 0 || n >= sizeof buffer) return "";
    std::string result(buffer, n);
    // The UNC form is tested first because it starts with "\\?\" too. The shorter rule would turn
    // "\\?\UNC\server\share" into "UNC\server\share".
    if (result.rfind("\\\\?\\UNC\\", 0) == 0) {
        result.replace(0, 8, "\\\\");  // \\?\UNC\server\share: \\server\share
    } else if (result.rfind("\\\\?\\", 0) == 0) {
        result.erase(0, 4);
    }
    return result;
}

FILE* createFileWithoutLinks(const std::string& path) {
    // Checked before opening because CREATE_ALWAYS empties an existing file as it opens it.
    if (isLink(path)) return nullptr;
    // FILE_FLAG_OPEN_REPARSE_POINT opens a reparse point itself rather than its target; one that
    // appeared since the check is refused below. No sharing while the file is written.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        CloseHandle(h);
        return nullptr;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) _close(fd);
    return file;
}

bool setLastWriteTime(FILE* file, uint64_t lastWrite) {
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (h == INVALID_HANDLE_VALUE) return false;
    FILETIME w = toFiletime(lastWrite);
    // The null pointers leave the creation and last access times as they are.
    return SetFileTime(h, nullptr, nullptr, &w) != 0;
}

// "rb" and "r+b" need an existing file, while "ab" creates a missing one. Modes other than these
// three go to fopen unchanged.
FILE* openBinaryStream(const std::string& path, const char* mode) {
    const std::string m = mode;
    DWORD access = 0, disposition = 0;
    int flags = _O_BINARY;
    if (m == "rb") {
        access = GENERIC_READ;
        disposition = OPEN_EXISTING;
        flags |= _O_RDONLY;
    } else if (m == "r+b") {
        access = GENERIC_READ | GENERIC_WRITE;
        disposition = OPEN_EXISTING;
        flags |= _O_RDWR;
    } else if (m == "ab") {
        access = GENERIC_WRITE;
        disposition = OPEN_ALWAYS;
        flags |= _O_APPEND | _O_WRONLY;
    } else {
        return std::fopen(path.c_str(), mode);
    }
    // Others may read and write the file meanwhile, but without FILE_SHARE_DELETE it cannot be
    // renamed or deleted while the stream is open.
    HANDLE h = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    FILE* file = _fdopen(fd, mode);
    if (file == nullptr) _close(fd);
    return file;
}

bool copyPermissions(const std::string&, const std::string&) { return true; }

bool seekStream(FILE* file, int64_t offset, int whence) {
    // long has 32 bits on Windows, so plain fseek could not reach offsets from 2 GiB on;
    // tellStream uses the 64-bit call for the same reason.
    return _fseeki64(file, offset, whence) == 0;
}

int64_t tellStream(FILE* file) { return _ftelli64(file); }

std::string currentDirectory() {
    char buffer[MAX_PATH + 1];
    DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    if (n == 0 || n >= sizeof buffer) return "";
    // The result ends in a separator, so a file name can be appended directly.
    return withSeparator(std::string(buffer, n));
}

bool setCurrentDirectory(const std::string& path) {
    return SetCurrentDirectoryA(path.c_str()) != 0;
}

}  // namespace platform

namespace platform {

namespace {

// Device names stand for a device in every folder and with any extension ("NUL", "C:\x\con.txt"),
// and "\\.\" opens the device namespace (pipes, consoles), except a drive path written through it.
bool namesDevice(const std::string& path) {
    if (path.size() > 4 && path.compare(0, 4, "\\\\.\\") == 0) {
        // "\\.\C:\x" has ':' at index 5 and '\' at index 6 and is an ordinary file path; "\\.\C:"
        // is the volume itself and counts as a device.
        const bool drivePath = path.size() >= 7 && path[5] == ':' && path[6] == '\\';
        return !drivePath;
    }
    size_t start = path.find_last_of("\\/:");
    start = start == std::string::npos ? 0 : start + 1;
    // Takes the last component up to its first dot. In "C:\x\con.txt" start is 5 and the dot is at
    // 8, which leaves "con". Without a dot the count is huge and substr stops at the end.
    std::string base = path.substr(start, path.find('.', start) - start);
    while (!base.empty() && (base.back() == ' ')) base.pop_back();
    for (char& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONOUT$") {
        return true;
    }
    // The size test keeps "COM10" out: only the digits 1 to 9 form a reserved name.
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

}  // namespace

OutputKind outputKindOf(const std::string& path) {
    // Names are judged before the disk is asked, so a device name is reported as a stream whatever
    // its attributes say.
    if (namesDevice(path)) return OutputKind::Stream;
    DWORD a = GetFileAttributesA(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return OutputKind::Absent;
    return (a & FILE_ATTRIBUTE_DIRECTORY) ? OutputKind::Folder : OutputKind::RegularFile;
}

bool writeIntoStream(const std::string& from, const std::string& to) {
    if (!namesDevice(to)) return false;
    HANDLE in = CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    HANDLE out = CreateFileA(to.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    // A name that looks like a device may still open a disk file, which is refused here.
    // OPEN_EXISTING has left its content untouched.
    if (out == INVALID_HANDLE_VALUE || GetFileType(out) == FILE_TYPE_DISK) {
        if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
        CloseHandle(in);
        return false;
    }
    bool ok = true;
    std::vector<char> buffer(size_t{1} << 18);
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) {
            ok = false;
            break;
        }
        // A successful read of 0 bytes marks the end of the file.
        if (n == 0) break;
        for (DWORD done = 0; done < n;) {
            DWORD w = 0;
            // A device may take fewer bytes than offered, so the rest is offered again. A write of
            // 0 bytes counts as failure, or the loop would never end.
            if (!WriteFile(out, buffer.data() + done, n - done, &w, nullptr) || w == 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    CloseHandle(in);
    if (!CloseHandle(out)) ok = false;
    return ok;
}

}  // namespace platform
