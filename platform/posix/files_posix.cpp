/*
 * Carries out the file operations on POSIX calls: attributes, times, copies, renames, searches,
 * temporary files and streams. File times are 64-bit counts of 100 ns and become timespec values
 * only next to the system calls. Most queries follow links through stat; the ones that ask about a
 * name itself use lstat. For replacing an output, outputKindOf tells which way applies:
 * writeIntoStream feeds pipes and devices, while moveFileReplacing swaps names and OutputCacheDrop
 * releases the old file's cached pages.
 */
#include "platform/files.h"
#include "platform/output_replace.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <system_error>

namespace platform {

namespace {

// A unit is 100 ns, so smaller parts are cut off: 1,234,567 ns become 12,345 units.
uint64_t fromTimespec(const struct timespec& ts) {
    return fileTimeFromUnix(ts.tv_sec) + static_cast<uint64_t>(ts.tv_nsec / 100);
}

struct timespec toTimespec(uint64_t fileTime) {
    struct timespec ts {};
    int64_t seconds = unixFromFileTime(fileTime);
    uint64_t base = fileTimeFromUnix(seconds);
    // Without the step back the unsigned difference below would wrap. Half a second before 1970,
    // with seconds at 0, becomes -1 and a rest of 5,000,000 units, which is 500,000,000 ns.
    if (base > fileTime) {  // times before 1970 round towards minus infinity
        --seconds;
        base = fileTimeFromUnix(seconds);
    }
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>((fileTime - base) * 100);
    return ts;
}

// Birth time when the file system keeps one, else the modification time (as Wine reports it).
uint64_t creationOf(const std::string& path, const struct stat& st) {
#ifdef STATX_BTIME
    struct statx sx {};
    // The mask is checked as well, since statx can succeed on a file system that keeps no birth
    // time.
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
        struct timespec ts {};
        ts.tv_sec = sx.stx_btime.tv_sec;
        ts.tv_nsec = sx.stx_btime.tv_nsec;
        return fromTimespec(ts);
    }
#else
    (void)path;
#endif
    return fromTimespec(st.st_mtim);
}

std::string withSeparator(const std::string& folder) {
    // An empty folder stays empty; adding a slash would turn a relative name into one below the
    // root.
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + '/';
}

}  // namespace

bool fileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool getFileAttributes(const std::string& path, uint32_t& attributes) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= kAttributeDirectory;
    // Only the owner's write bit counts; whether this process may write is not asked.
    if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttributeReadOnly;
    if (!S_ISDIR(st.st_mode)) attributes |= kAttributeArchive;
    return true;
}

// Only the read-only flag has an effect. Setting it takes all three write bits away, clearing it
// gives back the owner's alone: 0664 becomes 0444 and then 0644.
bool setFileAttributes(const std::string& path, uint32_t attributes) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    mode_t mode = st.st_mode & 07777;
    if (attributes & kAttributeReadOnly) {
        mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
    } else {
        mode |= S_IWUSR;
    }
    return chmod(path.c_str(), mode) == 0;
}

bool getFileTimes(const std::string& path, FileTimes& times) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    times.lastAccess = fromTimespec(st.st_atim);
    times.lastWrite = fromTimespec(st.st_mtim);
    times.creation = creationOf(path, st);
    return true;
}

bool setFileTimes(const std::string& path, const FileTimes& times) {
    // The order is fixed, access time first. The creation time is not applied, as utimensat has no
    // place for it.
    struct timespec ts[2] = {toTimespec(times.lastAccess), toTimespec(times.lastWrite)};
    return utimensat(AT_FDCWD, path.c_str(), ts, 0) == 0;
}

// Bytes still in the stream's buffer move the modification time again when they are written, so
// flush before calling this.
bool setFileTimes(FILE* stream, const FileTimes& times) {
    struct timespec ts[2] = {toTimespec(times.lastAccess), toTimespec(times.lastWrite)};
    return futimens(fileno(stream), ts) == 0;
}

bool getFileSize(const std::string& path, uint64_t& size) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

// Copies the bytes only, not mode or times. A failure can leave a partial target behind, which the
// caller has to remove, as replaceOutput does with its staged file.
bool copyFile(const std::string& from, const std::string& to, bool replace) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    // Checked on the open descriptor, so the answer holds for the very file that is read.
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    // Without replace, O_EXCL makes the open fail when the name is already taken.
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (replace ? 0 : O_EXCL);
    int out = ::open(to.c_str(), flags, 0666);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // write may take fewer bytes than offered: if 40,000 of 65,536 go out, the next call
        // starts at 40,000 with 25,536 left.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    ::close(in);
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(out) != 0) ok = false;
    return ok;
}

bool deleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool moveFileReplacing(const std::string& from, const std::string& to) {
    // Renaming over an existing file makes ext4 write the new one back at once (auto_da_alloc),
    // which costs as much as a second copy of a large output. So the old file is first moved to
    // a name of its own beside it; it stays there until the new one has its name.
    struct stat st {};
    // lstat looks at the name itself, so a link is moved aside as a link and its target stays
    // untouched.
    if (::lstat(to.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return ::rename(from.c_str(), to.c_str()) == 0;
    }
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        // For "out.bin" and process 1234 the first name tried is "out.bin.old1234-0".
        std::string aside =
            to + ".old" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        // RENAME_NOREPLACE keeps an existing file of that name from being overwritten; EEXIST
        // moves on to the next number.
        if (::renameat2(AT_FDCWD, to.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) continue;
            return ::rename(from.c_str(), to.c_str()) == 0;  // e.g. a file system without it
        }
        if (::rename(from.c_str(), to.c_str()) != 0) {
            // The rename that puts the old file back may change errno, and the caller should see
            // why the first one failed.
            int saved = errno;
            ::rename(aside.c_str(), to.c_str());
            errno = saved;
            return false;
        }
        ::unlink(aside.c_str());
        return true;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Starts a background drop of the old output's cached pages. This only saves time, so each failure
// ends quietly without a thread.
OutputCacheDrop::OutputCacheDrop(const std::string& output, const std::string& input) {
    // O_NONBLOCK: a FIFO under the output's name must not hold the run up.
    int fd = ::open(output.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat old {
    }, in{};
    const bool regular = ::fstat(fd, &old) == 0 && S_ISREG(old.st_mode);
    // Equal device and inode numbers mean output and input are one file, also through a hard link;
    // its pages are still needed for reading.
    const bool isInput =
        ::stat(input.c_str(), &in) == 0 && in.st_dev == old.st_dev && in.st_ino == old.st_ino;
    if (!regular || isInput) {
        ::close(fd);
        return;
    }
    try {
        // The thread gets its own copy of the number and closes it. If the thread cannot start,
        // the handler closes it instead, so the descriptor is closed once either way.
        worker_ = std::thread([fd] {
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        });
    } catch (const std::system_error&) {
        ::close(fd);  // no thread to spare: the removal pays for the cache as before
    }
}

// Lists entries whose own name matches the pattern, without descending into subfolders. A folder
// that cannot be opened gives an empty list, the same as one without matches.
std::vector<FoundFile> findFiles(const std::string& folder, const std::string& pattern) {
    std::vector<FoundFile> found;
    std::string base = withSeparator(folder.empty() ? std::string("./") : folder);
    DIR* dir = opendir(base.c_str());
    if (dir == nullptr) return found;
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // FNM_PERIOD demands an explicit leading dot: "*" does not find ".profile", ".*" does.
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) != 0) continue;
        struct stat st {};
        std::string path = base + name;
        // Some file systems leave d_type unknown, and lstat then decides. This has to be settled
        // before the stat below, which follows the link and overwrites st.
        bool link =
            entry->d_type == DT_LNK ||
            (entry->d_type == DT_UNKNOWN && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
        // Leaves out dangling links and entries removed since the folder was read.
        if (stat(path.c_str(), &st) != 0) continue;
        FoundFile f;
        f.name = name;
        f.isLink = link;
        f.isFolder = S_ISDIR(st.st_mode);
        f.size = static_cast<uint64_t>(st.st_size);
        f.creationTime = creationOf(path, st);
        found.push_back(f);
    }
    closedir(dir);
    // Directory order is arbitrary here; sorted names match what Wine's search returns.
    std::sort(found.begin(), found.end(),
              [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
    return found;
}

bool folderExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Fails when the name already exists, which is why ensureFolder asks folderExists first.
bool createFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool removeFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

// The file is created and stays behind empty, which reserves the name; the caller has to rename or
// delete it. An empty result means failure.
std::string makeTempFile(const std::string& folder, const std::string& prefix) {
    std::string name =
        withSeparator(folder.empty() ? std::string("./") : folder) + prefix + "XXXXXX";
    // mkstemp writes the chosen name over the X characters, so it needs a writable copy with a
    // closing null.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    int fd = mkstemp(buffer.data());
    if (fd < 0) return "";
    ::close(fd);
    return std::string(buffer.data());
}

// On success the caller owns both the stream and the file on disk; on failure path is left
// unchanged.
FILE* createScratchFile(const std::string& folder, const std::string& prefix, std::string& path) {
    std::string name =
        withSeparator(folder.empty() ? std::string("./") : folder) + prefix + "XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // O_CREAT | O_EXCL: fails on any existing name, a symbolic link included.
    int fd = mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "wb");
    // The file already exists at this point, so it is removed along with the descriptor.
    if (file == nullptr) {
        ::close(fd);
        ::unlink(buffer.data());
        return nullptr;
    }
    path = buffer.data();
    return file;
}

// A dangling link also takes a name, though fileExists would say false for it.
bool nameTaken(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool isLink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string resolvedPath(const std::string& path) {
    // An empty path stands for the current folder here, whereas canonicalPath returns "" for it.
    char* resolved = realpath(path.empty() ? "." : path.c_str(), nullptr);
    if (resolved == nullptr) return "";
    std::string result = resolved;
    free(resolved);
    return result;
}

FILE* createFileWithoutLinks(const std::string& path) {
    // O_NOFOLLOW refuses a link only as the last part of the path; links among the folders are
    // still followed. An existing regular file is emptied.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) ::close(fd);
    return file;
}

bool setLastWriteTime(FILE* file, uint64_t lastWrite) {
    // UTIME_OMIT leaves the access time as it is.
    struct timespec ts[2] = {{0, UTIME_OMIT}, toTimespec(lastWrite)};
    return futimens(fileno(file), ts) == 0;
}

FILE* openBinaryStream(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

bool copyPermissions(const std::string& from, const std::string& to) {
    struct stat st {};
    if (stat(from.c_str(), &st) != 0) return false;
    // The mask keeps the set-user, set-group and sticky bits along with the nine permission bits;
    // the owner is not copied.
    return chmod(to.c_str(), st.st_mode & 07777) == 0;
}

bool seekStream(FILE* file, int64_t offset, int whence) {
    return fseeko(file, static_cast<off_t>(offset), whence) == 0;
}

int64_t tellStream(FILE* file) { return static_cast<int64_t>(ftello(file)); }

// The result ends with a slash, so a name can be appended directly; "" means failure.
std::string currentDirectory() {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) return "";
    return withSeparator(buffer);
}

bool setCurrentDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

}  // namespace platform

namespace platform {

OutputKind outputKindOf(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a pipe counts as Stream and one to a folder as Folder.
    if (::stat(path.c_str(), &st) != 0) {
        struct stat link {};
        // A dangling link is a new name: the rename replaces the link, as for any new name.
        return ::lstat(path.c_str(), &link) == 0 ? OutputKind::RegularFile : OutputKind::Absent;
    }
    if (S_ISDIR(st.st_mode)) return OutputKind::Folder;
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode)) {
        return OutputKind::Stream;
    }
    return OutputKind::RegularFile;
}

namespace {

// A reader that goes away must end the write with an error, not the process: SIGPIPE is held back
// on this thread while writing, and one it raised is taken before the mask is put back.
class PipeSignalHeld {
  public:
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        held_ = ::pthread_sigmask(SIG_BLOCK, &pipe_, &old_) == 0;
        // A SIGPIPE that was pending before belongs to someone else, and the destructor must not
        // take it.
        if (held_ && sigpending(&pending) == 0) alreadyPending_ = sigismember(&pending, SIGPIPE);
    }
    ~PipeSignalHeld() {
        if (!held_) return;
        if (raised && !alreadyPending_) {
            const struct timespec none {};
            // The zero timeout makes this return at once when no signal is waiting; only an
            // interruption repeats it.
            while (sigtimedwait(&pipe_, nullptr, &none) < 0 && errno == EINTR) {}
        }
        ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    // Set by the writer once a write has failed with EPIPE.
    bool raised = false;

  private:
    sigset_t pipe_;
    sigset_t old_;
    bool held_ = false;
    bool alreadyPending_ = false;
};

}  // namespace

// Bytes already handed over cannot be taken back, so a failure may leave the reader with part of
// the data. Opening a FIFO waits until a reader has it open.
bool writeIntoStream(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // No O_CREAT and no O_TRUNC: only what already stands there is written into.
    int out = ::open(to.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return false;
    }
    struct stat st {};
    // The name may have changed since outputKindOf looked at it, so the opened object is checked
    // again before the first byte is written.
    if (::fstat(out, &st) != 0 ||
        !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode))) {
        ::close(in);
        ::close(out);
        return false;
    }
    PipeSignalHeld held;
    bool ok = true;
    // 1 << 18 is 262,144 bytes, kept on the heap rather than the stack.
    std::vector<char> buffer(size_t{1} << 18);
    while (ok) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                if (w < 0 && errno == EPIPE) held.raised = true;
                ok = false;
                break;
            }
            done += w;
        }
    }
    ::close(in);
    if (::close(out) != 0) ok = false;
    return ok;
}

}  // namespace platform
