// The central directory is walked twice: once to check every name and method and to total the
// sizes, then to extract. The end record is searched in the last 32,000 bytes of the archive, and
// the distance between the directory's real and recorded positions is added to every recorded
// offset, so offsets relative to the archive's own start (or to the file's) both work.
#include "stubs/stub_zip.h"

#include <windows.h>

#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "install/zip_layout.h"
#include "stubs/stub_report.h"

using namespace zip_layout;

namespace {

constexpr uint32_t kInChunk = 16384;
constexpr uint32_t kOutChunk = 32768;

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
            if (get32(p) != kEndSignature) continue;
            uint32_t at = end - tail + i;
            uint32_t size = get32(p + kEndDirectorySize);
            if (size > at - start) break;
            directory.position = at - size;
            directory.entries = get16(p + kEndEntries);
            directory.displacement = int64_t{directory.position} - get32(p + kEndDirectoryOffset);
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

// A name is UTF-8 when the archive flags it so, else in code page 437; the file functions take
// the process's code page, UTF-8 wherever the manifest's choice is honoured. A character that code
// page cannot hold refuses the name, never a stand-in that could make another name.
bool toProcessCodePage(char (&name)[MAX_PATH], bool utf8) {
    bool plain = true;
    for (const char* p = name; *p; ++p) plain = plain && static_cast<unsigned char>(*p) < 0x80;
    UINT from = utf8 ? CP_UTF8 : 437;
    if (plain || GetACP() == from) return true;
    WCHAR wide[MAX_PATH];
    int n = MultiByteToWideChar(from, utf8 ? MB_ERR_INVALID_CHARS : 0, name, -1, wide, MAX_PATH);
    if (n == 0) return false;
    BOOL lost = FALSE;
    bool toUtf8 = GetACP() == CP_UTF8;
    n = WideCharToMultiByte(CP_ACP, toUtf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, -1, name, MAX_PATH,
                            nullptr, toUtf8 ? nullptr : &lost);
    return n != 0 && !lost;
}

// Reads the central header at position and the member's name, with slashes as backslashes.
bool readMember(StubFile& file, const Directory& directory, uint32_t position, Member& member) {
    uint8_t h[kCentralSize];
    if (!file.readAt(position, h, sizeof h) || get32(h) != kCentralSignature) return false;
    uint32_t nameLength = get16(h + kCentralNameLength);
    if (nameLength == 0 || nameLength >= sizeof member.name) return false;
    if (!file.readAt(position + kCentralSize, member.name, nameLength)) return false;
    member.name[nameLength] = 0;
    if (textLength(member.name) != nameLength) return false;
    if (!toProcessCodePage(member.name, get16(h + kCentralFlags) & kFlagUtf8Name)) return false;
    for (char* p = member.name; *p; ++p) {
        if (*p == '/') *p = '\\';
    }
    member.method = get16(h + kCentralMethod);
    member.crc = get32(h + kCentralCrc);
    member.compressedSize = get32(h + kCentralCompressedSize);
    member.size = get32(h + kCentralUncompressedSize);
    int64_t local = directory.displacement + get32(h + kCentralLocalOffset);
    if (local < 0 || local > 0xFFFFFFFF) return false;
    member.local = static_cast<uint32_t>(local);
    member.next = position + kCentralSize + nameLength + get16(h + kCentralExtraLength) +
                  get16(h + kCentralCommentLength);
    return true;
}

bool isFolderEntry(const char* name) { return name[textLength(name) - 1] == '\\'; }

// Writes no byte past the size the archive declares: a member that claims 1,000 bytes and inflates
// to far more stops there.
class Output {
  public:
    Output(HANDLE h, uint32_t limit) : handle_(h), limit_(limit) {}
    bool write(const uint8_t* bytes, uint32_t n) {
        if (n > limit_ - written_) {
            tooLong_ = true;
            return false;
        }
        crc_ = crc32(crc_, bytes, n);
        written_ += n;
        DWORD done = 0;
        writeFailed_ = !WriteFile(handle_, bytes, n, &done, nullptr) || done != n;
        return !writeFailed_;
    }
    uint32_t crc() const { return static_cast<uint32_t>(crc_); }
    uint32_t written() const { return written_; }
    bool tooLong() const { return tooLong_; }
    bool writeFailed() const { return writeFailed_; }

  private:
    HANDLE handle_;
    uint32_t limit_;
    bool tooLong_ = false;
    bool writeFailed_ = false;
    uLong crc_ = crc32(0, nullptr, 0);
    uint32_t written_ = 0;
};

// What this run has put in place, so that a failure later in the archive can take it back: the
// folders it made, the files it created and the files it replaced, which wait under a scratch name
// beside them until the run ends. Records lie end to end (kind, path, the file kept aside, and
// their length last), so they can be walked from the newest.
class Journal {
  public:
    Journal() = default;
    ~Journal() { free(bytes_); }
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    bool note(char kind, const char* path, const char* aside = "");
    // Newest first: files deleted, replaced files back, folders removed.
    void undo();
    // The replaced files are gone for good.
    void commit();

    static constexpr char kFolder = 'D';
    static constexpr char kCreated = 'F';
    static constexpr char kReplaced = 'R';

  private:
    char* bytes_ = nullptr;
    uint32_t used_ = 0;
    uint32_t size_ = 0;
};

bool Journal::note(char kind, const char* path, const char* aside) {
    uint32_t pathLength = static_cast<uint32_t>(textLength(path)) + 1;
    uint32_t asideLength = static_cast<uint32_t>(textLength(aside)) + 1;
    uint32_t length = 1 + pathLength + asideLength + 2;
    if (used_ + length > size_) {
        uint32_t size = size_ ? size_ * 2 : 16384;
        while (size < used_ + length) size *= 2;
        char* grown = static_cast<char*>(realloc(bytes_, size));
        if (!grown) return false;
        bytes_ = grown;
        size_ = size;
    }
    char* p = bytes_ + used_;
    *p++ = kind;
    memcpy(p, path, pathLength);
    memcpy(p + pathLength, aside, asideLength);
    p += pathLength + asideLength;
    p[0] = static_cast<char>(length & 0xFF);
    p[1] = static_cast<char>(length >> 8);
    used_ += length;
    return true;
}

void Journal::undo() {
    for (uint32_t end = used_; end > 0;) {
        uint32_t length = static_cast<uint8_t>(bytes_[end - 2]) |
                          uint32_t{static_cast<uint8_t>(bytes_[end - 1])} << 8;
        end -= length;
        const char* path = bytes_ + end + 1;
        const char* aside = path + textLength(path) + 1;
        if (bytes_[end] == kFolder) {
            RemoveDirectoryA(path);
        } else {
            DeleteFileA(path);
            if (bytes_[end] == kReplaced) MoveFileExA(aside, path, MOVEFILE_REPLACE_EXISTING);
        }
    }
    used_ = 0;
}

void Journal::commit() {
    for (uint32_t at = 0; at < used_;) {
        const char* path = bytes_ + at + 1;
        const char* aside = path + textLength(path) + 1;
        if (bytes_[at] == kReplaced) {
            SetFileAttributesA(aside, FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(aside);
        }
        at = static_cast<uint32_t>(aside - bytes_) + static_cast<uint32_t>(textLength(aside)) + 3;
    }
    used_ = 0;
}

class Extractor {
  public:
    Extractor(StubFile& file, ExtractObserver& observer, Journal& journal, uint64_t total)
        : file_(file), observer_(observer), journal_(journal), total_(total) {}
    ~Extractor() {
        free(in_);
        free(out_);
    }
    Extractor(const Extractor&) = delete;
    Extractor& operator=(const Extractor&) = delete;

    int member(const Member& m, const char* target);

  private:
    bool copyData(const Member& m, Output& out);
    bool inflateData(const Member& m, Output& out);
    bool putInPlace(const char* scratch, const char* folder, const char* target);
    void advance(uint32_t n) {
        done_ += n;
        observer_.progress(done_, total_);
    }

    StubFile& file_;
    ExtractObserver& observer_;
    Journal& journal_;
    uint64_t total_;
    uint64_t done_ = 0;
    uint8_t* in_ = static_cast<uint8_t*>(malloc(kInChunk));
    uint8_t* out_ = static_cast<uint8_t*>(malloc(kOutChunk));
};

bool Extractor::copyData(const Member& m, Output& out) {
    for (uint32_t left = m.compressedSize; left;) {
        uint32_t n = left < kInChunk ? left : kInChunk;
        if (file_.read(in_, n) != static_cast<int32_t>(n) || !out.write(in_, n)) return false;
        left -= n;
        advance(n);
    }
    return true;
}

bool Extractor::inflateData(const Member& m, Output& out) {
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    uint32_t left = m.compressedSize;
    int rc = Z_OK;
    bool written = true;
    while (rc != Z_STREAM_END && written) {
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
        written = out.write(out_, kOutChunk - z.avail_out);
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END && written;
}

void setTime(HANDLE h, uint32_t dosTime, uint32_t dosDate) {
    FILETIME local, utc;
    if (DosDateTimeToFileTime(static_cast<WORD>(dosDate), static_cast<WORD>(dosTime), &local) &&
        LocalFileTimeToFileTime(&local, &utc))
        SetFileTime(h, nullptr, nullptr, &utc);
}

// A file already at the target waits under a scratch name until the run succeeds.
bool Extractor::putInPlace(const char* scratch, const char* folder, const char* target) {
    if (GetFileAttributesA(target) == INVALID_FILE_ATTRIBUTES) {
        return journal_.note(Journal::kCreated, target) && MoveFileExA(scratch, target, 0);
    }
    char aside[MAX_PATH];
    if (!GetTempFileNameA(folder, "qvo", 0, aside)) return false;
    if (!MoveFileExA(target, aside, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(aside);
        return false;
    }
    if (!journal_.note(Journal::kReplaced, target, aside)) {
        MoveFileExA(aside, target, MOVEFILE_REPLACE_EXISTING);
        return false;
    }
    return MoveFileExA(scratch, target, 0) != 0;
}

int Extractor::member(const Member& m, const char* target) {
    uint8_t h[kLocalSize];
    if (!in_ || !out_) {
        setFailure("Out of memory");
        return kStubExtractFailed;
    }
    if (!file_.readAt(m.local, h, sizeof h) || get32(h) != kLocalSignature ||
        !file_.seek(m.local + kLocalSize + get16(h + kLocalNameLength) +
                    get16(h + kLocalExtraLength))) {
        setFailure("The archive is damaged", m.name);
        return kStubDamaged;
    }
    // A new file is written where it belongs, noted first so that a failed run takes it back: no
    // scratch name to make and rename, each of which costs a search of the folder under Wine. A
    // file already there waits aside until the run succeeds; the new one is written under a
    // scratch name beside it, so putting it in place is a rename.
    char folder[MAX_PATH], scratch[MAX_PATH] = {};
    HANDLE out =
        CreateFileA(target, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out != INVALID_HANDLE_VALUE && !journal_.note(Journal::kCreated, target)) {
        CloseHandle(out);
        DeleteFileA(target);
        setFailure("Out of memory");
        return kStubExtractFailed;
    }
    if (out == INVALID_HANDLE_VALUE) {
        textCopy(folder, sizeof folder, target);
        *strrchr(folder, '\\') = 0;
        if (!GetTempFileNameA(folder, "qvn", 0, scratch)) {
            setFailure("Cannot write into the folder", folder);
            return kStubExtractFailed;
        }
        out = CreateFileA(scratch, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
        if (out == INVALID_HANDLE_VALUE) {
            DeleteFileA(scratch);
            setFailure("Cannot create the file", target);
            return kStubExtractFailed;
        }
    }
    Output output(out, m.size);
    bool ok = m.method == kMethodStored ? copyData(m, output) : inflateData(m, output);
    if (ok) setTime(out, get16(h + kLocalTime), get16(h + kLocalDate));
    CloseHandle(out);
    const char* why = nullptr;
    if (output.tooLong())
        why = "The file is larger than the archive says";
    else if (output.writeFailed())
        why = "Cannot write the file (is the disk full?)";
    else if (!ok)
        why = "The archive is damaged";
    else if (output.crc() != m.crc || output.written() != m.size)
        why = "The file does not match its check value";
    else if (*scratch && !putInPlace(scratch, folder, target))
        why = "Cannot put the file in place";
    if (why) {
        // A file written in place goes with the rest of the run.
        if (*scratch) DeleteFileA(scratch);
        setFailure(why, target);
        return kStubExtractFailed;
    }
    return kStubOk;
}

// Creates every folder along path up to its last backslash, noting those this run made.
bool makeFolders(const char* path, Journal* journal) {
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
        if (CreateDirectoryA(partial, nullptr)) {
            if (journal && !journal->note(Journal::kFolder, partial)) return false;
        } else {
            DWORD attributes = GetFileAttributesA(partial);
            if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                return false;
        }
    }
    return true;
}

// Every name is checked before anything is written. Returns kStubOk with the total of the file
// members' compressed sizes, or the code of the first name or entry refused.
int checkEntries(StubFile& file, const Directory& directory, const char* folder, uint64_t& total) {
    Member m;
    total = 0;
    uint32_t position = directory.position;
    for (uint32_t i = 0; i < directory.entries; ++i, position = m.next) {
        if (!readMember(file, directory, position, m)) {
            setFailure("The archive's directory is damaged");
            return kStubDamaged;
        }
        switch (checkMemberName(m.name, '\\')) {
            case NameCheck::Ok: break;
            case NameCheck::LeavesFolder:
                setFailure("The archive holds a name that leads outside the target folder", m.name);
                return kStubUnsafeName;
            case NameCheck::Device:
                setFailure("The archive holds a name that Windows keeps for a device", m.name);
                return kStubUnsafeName;
        }
        if (textLength(folder) + textLength(m.name) >= MAX_PATH - 14) {
            setFailure("A name in the archive is too long for the target folder", m.name);
            return kStubExtractFailed;
        }
        if (m.method != kMethodStored && m.method != kMethodDeflated) {
            setFailure("The archive uses an unknown compression method", m.name);
            return kStubDamaged;
        }
        if (!isFolderEntry(m.name)) total += m.compressedSize;
    }
    return kStubOk;
}

int extractEntries(StubFile& file, const Directory& directory, const char* folder, bool overwrite,
                   ExtractObserver& observer, Journal& journal, uint64_t total) {
    if (!makeFolders(folder, &journal)) {
        setFailure("Cannot create the folder", folder);
        return kStubFolderFailed;
    }
    Extractor extractor(file, observer, journal, total);
    Member m;
    uint32_t position = directory.position;
    // Members come folder by folder: the folders along the last one need no second look, which
    // saves two file-system calls per part of the path for every member.
    char made[MAX_PATH] = {};
    for (uint32_t i = 0; i < directory.entries; ++i, position = m.next) {
        readMember(file, directory, position, m);
        char target[MAX_PATH];
        textCopy(target, sizeof target, folder);
        textAppend(target, sizeof target, m.name);
        char along[MAX_PATH];
        textCopy(along, sizeof along, target);
        *(strrchr(along, '\\') + 1) = 0;
        if (strcmp(along, made) != 0) {
            if (!makeFolders(target, &journal)) {
                setFailure("Cannot create the folder for", target);
                return kStubFolderFailed;
            }
            textCopy(made, sizeof made, along);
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

}  // namespace

int extractArchive(StubFile& file, uint32_t archiveStart, uint32_t archiveEnd, const char* folder,
                   bool overwrite, ExtractObserver& observer) {
    Directory directory;
    if (archiveEnd < archiveStart || !findDirectory(file, archiveStart, archiveEnd, directory)) {
        setFailure("The file holds no readable archive");
        return kStubDamaged;
    }
    uint64_t total = 0;
    int rc = checkEntries(file, directory, folder, total);
    if (rc != kStubOk) return rc;
    // A run that fails part way leaves the folder as it found it.
    Journal journal;
    rc = extractEntries(file, directory, folder, overwrite, observer, journal, total);
    if (rc == kStubOk)
        journal.commit();
    else
        journal.undo();
    return rc;
}
