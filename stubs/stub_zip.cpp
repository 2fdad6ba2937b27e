// The central directory is walked twice: once to check every name and method and to total the
// sizes, then to extract. The end record is searched in the last 32,000 bytes of the archive, and
// the distance between the directory's real and recorded positions is added to every recorded
// offset, so offsets relative to the archive's own start (or to the file's) both work.
#include "stubs/stub_zip.h"

#include <windows.h>

#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "stubs/stub_report.h"

namespace {

constexpr uint32_t kEndSearch = 32000;
constexpr uint32_t kEndSize = 22;
constexpr uint32_t kCentralSize = 46;
constexpr uint32_t kLocalSize = 30;
constexpr uint32_t kInChunk = 16384;
constexpr uint32_t kOutChunk = 32768;

uint32_t get16(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }
uint32_t get32(const uint8_t* p) { return get16(p) | (get16(p + 2) << 16); }

struct Directory {
    uint32_t position = 0;  // of the first central header in the file
    uint32_t entries = 0;
    int64_t displacement = 0;
};

bool findDirectory(StubFile& file, uint32_t start, uint32_t end, Directory& directory) {
    uint32_t length = end - start;
    uint32_t tail = length < kEndSearch ? length : kEndSearch;
    if (tail < kEndSize) return false;
    uint8_t* buffer = static_cast<uint8_t*>(malloc(tail));
    bool found = false;
    if (buffer && file.readAt(end - tail, buffer, tail)) {
        for (uint32_t i = tail - kEndSize + 1; i-- > 0 && !found;) {
            const uint8_t* p = buffer + i;
            if (get32(p) != 0x06054B50) continue;
            uint32_t at = end - tail + i;
            uint32_t size = get32(p + 12);
            if (size > at - start) break;
            directory.position = at - size;
            directory.entries = get16(p + 10);
            directory.displacement = int64_t{directory.position} - get32(p + 16);
            found = true;
        }
    }
    free(buffer);
    return found;
}

struct Member {
    char name[MAX_PATH];
    uint32_t local = 0;  // of the local header in the file
    uint32_t method = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t next = 0;  // the next central header
};

// Reads the central header at position and the member's name, with slashes as backslashes.
bool readMember(StubFile& file, const Directory& directory, uint32_t position, Member& member) {
    uint8_t h[kCentralSize];
    if (!file.readAt(position, h, sizeof h) || get32(h) != 0x02014B50) return false;
    uint32_t nameLength = get16(h + 28);
    if (nameLength == 0 || nameLength >= sizeof member.name) return false;
    if (!file.readAt(position + kCentralSize, member.name, nameLength)) return false;
    member.name[nameLength] = 0;
    for (uint32_t i = 0; i < nameLength; ++i) {
        if (member.name[i] == '/') member.name[i] = '\\';
        if (member.name[i] == 0) return false;
    }
    member.method = get16(h + 10);
    member.crc = get32(h + 16);
    member.compressedSize = get32(h + 20);
    member.size = get32(h + 24);
    int64_t local = directory.displacement + get32(h + 42);
    if (local < 0 || local > 0xFFFFFFFF) return false;
    member.local = static_cast<uint32_t>(local);
    member.next = position + kCentralSize + nameLength + get16(h + 30) + get16(h + 32);
    return true;
}

bool isFolderEntry(const char* name) { return name[textLength(name) - 1] == '\\'; }

class Output {
  public:
    explicit Output(HANDLE h) : handle_(h) {}
    bool write(const uint8_t* bytes, uint32_t n) {
        crc_ = crc32(crc_, bytes, n);
        written_ += n;
        DWORD done = 0;
        return WriteFile(handle_, bytes, n, &done, nullptr) && done == n;
    }
    uint32_t crc() const { return static_cast<uint32_t>(crc_); }
    uint32_t written() const { return written_; }

  private:
    HANDLE handle_;
    uLong crc_ = crc32(0, nullptr, 0);
    uint32_t written_ = 0;
};

class Extractor {
  public:
    Extractor(StubFile& file, ExtractObserver& observer, uint32_t total)
        : file_(file), observer_(observer), total_(total) {}
    ~Extractor() {
        free(in_);
        free(out_);
    }
    Extractor(const Extractor&) = delete;
    Extractor& operator=(const Extractor&) = delete;

    int member(const Member& m, const char* target);

  private:
    bool copyData(const Member& m, Output& out, bool& writeFailed);
    bool inflateData(const Member& m, Output& out, bool& writeFailed);
    void advance(uint32_t n) {
        done_ += n;
        observer_.progress(done_, total_);
    }

    StubFile& file_;
    ExtractObserver& observer_;
    uint32_t total_;
    uint32_t done_ = 0;
    uint8_t* in_ = static_cast<uint8_t*>(malloc(kInChunk));
    uint8_t* out_ = static_cast<uint8_t*>(malloc(kOutChunk));
};

bool Extractor::copyData(const Member& m, Output& out, bool& writeFailed) {
    for (uint32_t left = m.compressedSize; left;) {
        uint32_t n = left < kInChunk ? left : kInChunk;
        if (file_.read(in_, n) != static_cast<int32_t>(n)) return false;
        if (!out.write(in_, n)) return !(writeFailed = true);
        left -= n;
        advance(n);
    }
    return true;
}

bool Extractor::inflateData(const Member& m, Output& out, bool& writeFailed) {
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    uint32_t left = m.compressedSize;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0) {
            uint32_t n = left < kInChunk ? left : kInChunk;
            if (n == 0 || file_.read(in_, n) != static_cast<int32_t>(n)) break;
            left -= n;
            advance(n);
            z.next_in = in_;
            z.avail_in = n;
        }
        z.next_out = out_;
        z.avail_out = kOutChunk;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        if (!out.write(out_, kOutChunk - z.avail_out)) {
            writeFailed = true;
            break;
        }
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END && !writeFailed;
}

void setTime(HANDLE h, uint32_t dosTime, uint32_t dosDate) {
    FILETIME local, utc;
    if (DosDateTimeToFileTime(static_cast<WORD>(dosDate), static_cast<WORD>(dosTime), &local) &&
        LocalFileTimeToFileTime(&local, &utc))
        SetFileTime(h, nullptr, nullptr, &utc);
}

int Extractor::member(const Member& m, const char* target) {
    uint8_t h[kLocalSize];
    if (!in_ || !out_) {
        setFailure("Out of memory");
        return kStubExtractFailed;
    }
    if (!file_.readAt(m.local, h, sizeof h) || get32(h) != 0x04034B50 ||
        !file_.seek(m.local + kLocalSize + get16(h + 26) + get16(h + 28))) {
        setFailure("The archive is damaged", m.name);
        return kStubDamaged;
    }
    // The scratch file lies beside the target, so putting it in place is a rename.
    char folder[MAX_PATH], scratch[MAX_PATH];
    textCopy(folder, sizeof folder, target);
    *strrchr(folder, '\\') = 0;
    if (!GetTempFileNameA(folder, "qvn", 0, scratch)) {
        setFailure("Cannot write into the folder", folder);
        return kStubExtractFailed;
    }
    HANDLE out = CreateFileA(scratch, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        DeleteFileA(scratch);
        setFailure("Cannot create the file", target);
        return kStubExtractFailed;
    }
    Output output(out);
    bool writeFailed = false;
    bool ok =
        m.method == 0 ? copyData(m, output, writeFailed) : inflateData(m, output, writeFailed);
    if (ok) setTime(out, get16(h + 10), get16(h + 12));
    CloseHandle(out);
    const char* why = nullptr;
    if (writeFailed)
        why = "Cannot write the file (is the disk full?)";
    else if (!ok)
        why = "The archive is damaged";
    else if (output.crc() != m.crc || output.written() != m.size)
        why = "The file does not match its check value";
    else if (!MoveFileExA(scratch, target, MOVEFILE_REPLACE_EXISTING))
        why = "Cannot put the file in place";
    if (why) {
        DeleteFileA(scratch);
        setFailure(why, target);
        return kStubExtractFailed;
    }
    return kStubOk;
}

}  // namespace

bool staysInFolder(const char* name) {
    if (name[0] == '\\' || strchr(name, ':')) return false;
    for (const char* part = name; *part;) {
        const char* end = part;
        int dots = 0;
        bool onlyDotsAndBlanks = true;
        for (; *end && *end != '\\'; ++end) {
            if (*end == '.')
                ++dots;
            else if (*end != ' ')
                onlyDotsAndBlanks = false;
        }
        if (onlyDotsAndBlanks && dots >= 2) return false;
        part = *end ? end + 1 : end;
    }
    return true;
}

bool makeFoldersAlong(const char* path) {
    char partial[MAX_PATH];
    size_t length = textLength(path);
    if (length >= sizeof partial) return false;
    // Past the drive ("C:\") or the server and share of a network path.
    size_t start = path[0] && path[1] == ':' ? 3 : 1;
    if (path[0] == '\\' && path[1] == '\\') {
        const char* share = strchr(path + 2, '\\');
        share = share ? strchr(share + 1, '\\') : nullptr;
        if (!share) return false;
        start = static_cast<size_t>(share - path) + 1;
    }
    for (size_t i = start; i < length; ++i) {
        if (path[i] != '\\') continue;
        memcpy(partial, path, i);
        partial[i] = 0;
        if (!CreateDirectoryA(partial, nullptr)) {
            DWORD attributes = GetFileAttributesA(partial);
            if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                return false;
        }
    }
    return true;
}

int extractArchive(StubFile& file, uint32_t archiveStart, uint32_t archiveEnd, const char* folder,
                   bool overwrite, ExtractObserver& observer) {
    Directory directory;
    if (archiveEnd < archiveStart || !findDirectory(file, archiveStart, archiveEnd, directory)) {
        setFailure("The file holds no readable archive");
        return kStubDamaged;
    }
    Member m;
    uint32_t total = 0;
    uint32_t position = directory.position;
    for (uint32_t i = 0; i < directory.entries; ++i, position = m.next) {
        if (!readMember(file, directory, position, m)) {
            setFailure("The archive's directory is damaged");
            return kStubDamaged;
        }
        if (!staysInFolder(m.name)) {
            setFailure("The archive holds a name that leads outside the target folder", m.name);
            return kStubUnsafeName;
        }
        if (textLength(folder) + textLength(m.name) >= MAX_PATH - 14) {
            setFailure("A name in the archive is too long for the target folder", m.name);
            return kStubExtractFailed;
        }
        if (m.method != 0 && m.method != 8) {
            setFailure("The archive uses an unknown compression method", m.name);
            return kStubDamaged;
        }
        total += m.compressedSize;
    }
    if (!makeFoldersAlong(folder)) {
        setFailure("Cannot create the folder", folder);
        return kStubFolderFailed;
    }
    Extractor extractor(file, observer, total);
    position = directory.position;
    for (uint32_t i = 0; i < directory.entries; ++i, position = m.next) {
        readMember(file, directory, position, m);
        char target[MAX_PATH];
        textCopy(target, sizeof target, folder);
        textAppend(target, sizeof target, m.name);
        if (!makeFoldersAlong(target)) {
            setFailure("Cannot create the folder for", target);
            return kStubFolderFailed;
        }
        if (isFolderEntry(m.name)) continue;
        if (!overwrite && GetFileAttributesA(target) != INVALID_FILE_ATTRIBUTES) {
            ReplaceAnswer answer = observer.askReplace(target);
            if (answer == ReplaceAnswer::Cancel) {
                setFailure("Extraction cancelled");
                return kStubCancelled;
            }
            if (answer == ReplaceAnswer::Skip) continue;
        }
        int rc = extractor.member(m, target);
        if (rc != kStubOk) return rc;
    }
    observer.progress(total, total);
    return kStubOk;
}
