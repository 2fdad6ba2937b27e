/*
 * Writes an archive from a ZipJob, start to finish. The specifications are expanded into members,
 * a DeflatePipeline reads and compresses them on its threads, and one ArchiveWriter on the calling
 * thread appends headers and data to a temporary file in the archive's folder. The central
 * directory and end records follow, and only then does the temporary file replace the archive, so
 * a run that fails earlier leaves an existing archive as it was. position_ ties the steps
 * together: it gives each entry its offset and the directory its place and size.
 */
#include "zipdll2/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text_encoding.h"
#include "zipdll2/deflate_pipeline.h"
#include "zipdll2/file_specs.h"
#include "zipdll2/zip_records.h"

namespace {

// A member this close to 4 GiB gets room for ZIP64 sizes in its local header before its data is
// known: deflate's stored blocks can make incompressible data a little larger.
constexpr uint64_t kZip64Reserve = 0xFF000000ull;
constexpr size_t kAbortStep = 64u << 10;

// Info-ZIP's bits 1 and 2 for the deflate level.
uint16_t levelFlags(int level) {
    // Levels 8 and 9 set bit 1, level 2 sets bit 2 and level 1 sets both; the other levels leave
    // both clear.
    if (level >= 8) return 2;
    if (level == 2) return 4;
    if (level == 1) return 6;
    return 0;
}

// The result keeps its trailing separator: "out/a.zip" gives "out/", and a bare file name gives an
// empty string.
std::string folderOf(const std::string& path) {
    size_t cut = path.size();
    while (cut > 0 && path[cut - 1] != '/' && !platform::isFolderBoundary(path[cut - 1])) --cut;
    return path.substr(0, cut);
}

class ArchiveWriter {
  public:
    explicit ArchiveWriter(const ZipJob& job) : job_(job) {}
    // Cleans up after every early return and exception. The file is closed before it is deleted,
    // because Windows normally refuses to delete an open file. An empty temporary_ means that
    // there is nothing to remove, which is also the state after a successful run.
    ~ArchiveWriter() {
        if (file_ != nullptr) std::fclose(file_);
        if (!temporary_.empty()) platform::deleteFile(temporary_);
    }

    int run() {
        auto say = [this](const std::string& text) { message(text); };
        std::vector<ZipMember> members =
            expandFileSpecs(job_.specs, job_.recurse, say, job_.archivePath);
        if (aborted()) return abortRun();
        if (members.empty()) {
            message("\nzip error: Nothing to do! (" + job_.archivePath + ")\n");
            return kZipNothingToDo;
        }
        temporary_ = platform::makeTempFile(folderOf(job_.archivePath), "zi");
        if (!temporary_.empty()) file_ = std::fopen(temporary_.c_str(), "wb");
        if (file_ == nullptr) {
            message("\nzip error: Could not create output file (" + job_.archivePath + ")\n");
            return kZipCreateFailed;
        }
        // The buffer has to be set before the first write to the stream.
        std::setvbuf(file_, nullptr, _IOFBF, 1u << 20);

        // members is declared before the pipeline and so is destroyed after it; the pipeline's
        // threads may still refer to it on an early return.
        DeflatePipeline pipeline(members, job_.level, job_.threads, job_.memoryBudget, job_.abort);
        // Members are written in the order the pipeline was given them. Folders have no chunks and
        // must not call next(), and writeFile must take just its own member's chunks, or the next
        // file would receive data that is not its own.
        for (size_t i = 0; i < members.size(); ++i) {
            if (aborted()) return abortRun();
            int rc =
                members[i].isFolder ? writeFolder(members[i]) : writeFile(members[i], pipeline);
            // An abort comes back from writeFile without a message, so it is reported here once.
            // The other failures have already sent theirs.
            if (rc != kZipOk) return rc == kZipAborted ? abortRun() : rc;
        }
        pipeline.stop();
        // Possible even with members in the list, when none of the files could be opened.
        if (entries_.empty()) {
            message("\nzip error: Nothing to do! (" + job_.archivePath + ")\n");
            return kZipNothingToDo;
        }
        // Everything put from here on belongs to the directory, so its size is the distance
        // position_ has moved when the loop ends.
        uint64_t centralOffset = position_;
        for (const EntryRecord& e : entries_) {
            if (!put(centralHeader(e))) return writeFailed();
        }
        if (!put(endRecords(entries_.size(), centralOffset, position_ - centralOffset))) {
            return writeFailed();
        }
        // Closing flushes the last buffered bytes, so a full disk may show up only here. file_ is
        // cleared whatever the result, or the destructor would close the stream a second time.
        bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!closed) return writeFailed();
        if (!platform::moveFileReplacing(temporary_, job_.archivePath)) {
            message("\nzip error: Could not create output file (" + job_.archivePath + ")\n");
            return kZipCreateFailed;
        }
        // The temporary name no longer belongs to this run, so the destructor must not delete it.
        temporary_.clear();
        return kZipOk;
    }

  private:
    bool aborted() const { return job_.abort != nullptr && job_.abort->load() != 0; }

    void message(const std::string& text) {
        if (job_.message) job_.message(text);
    }

    int abortRun() {
        message("\nzip error: Interrupted (aborting)\n");
        return kZipAborted;
    }

    // The pipeline gave no chunk: an abort, or a thread without memory.
    int noChunk(DeflatePipeline& pipeline) {
        if (!pipeline.outOfMemory()) return kZipAborted;
        message("\nzip error: Out of memory (while compressing)\n");
        return kZipOutOfMemory;
    }

    int writeFailed() {
        message("\nzip error: Output file write failure (write error on zip file)\n");
        return kZipWriteFailed;
    }

    // For appending only: position_ must stay equal to the file's length, so writes that go back
    // into the file bypass this method.
    bool put(const void* data, size_t size) {
        if (size == 0) return true;
        if (std::fwrite(data, 1, size, file_) != size) return false;
        position_ += size;
        return true;
    }
    bool put(const std::vector<uint8_t>& bytes) { return put(bytes.data(), bytes.size()); }

    // Writes in steps, looking at the abort flag between them.
    int putData(const uint8_t* data, size_t size) {
        for (size_t done = 0; done < size;) {
            if (aborted()) return kZipAborted;
            size_t step = std::min(kAbortStep, size - done);
            if (!put(data + done, step)) return writeFailed();
            done += step;
        }
        return kZipOk;
    }

    // Must be called directly before the local header is put, since it takes position_ as the
    // header's offset. The CRC, sizes and method keep their defaults, which already suit a folder:
    // stored, with no data.
    EntryRecord entryFor(const ZipMember& m) {
        EntryRecord e;
        e.name = platform::utf8FromNative(m.storedName);
        if (isUtf8BeyondAscii(e.name)) e.flags |= kFlagUtf8Name;
        dosTimeOf(m.lastWrite, e.dosTime, e.dosDate);
        e.unixTime = platform::unixFromFileTime(m.lastWrite);
        e.externalAttributes = m.attributes;
        e.localHeaderOffset = position_;
        return e;
    }

    // Messages go to the caller's window, which shows names in the native encoding.
    void added(const EntryRecord& e, const ZipMember& m) {
        std::string how =
            e.method == kMethodDeflated
                ? "deflated " + std::to_string(percentSaved(e.uncompressedSize, e.compressedSize))
                : std::string("stored 0");
        message("  adding: " + m.storedName + " (" + how + "%)\n");
    }

    int writeFolder(const ZipMember& m) {
        EntryRecord e = entryFor(m);
        if (!put(localHeader(e))) return writeFailed();
        entries_.push_back(e);
        added(e, m);
        return kZipOk;
    }

    // Takes the member's chunks from the pipeline one by one and appends them behind a local
    // header. A file that cannot be opened costs a warning and gets no entry, but the result is
    // still kZipOk so that the run goes on. Any other result ends the run, and what was written so
    // far goes with the temporary file.
    int writeFile(const ZipMember& m, DeflatePipeline& pipeline) {
        std::unique_ptr<Chunk> chunk = pipeline.next();
        if (!chunk) return noChunk(pipeline);
        if (chunk->openFailed) {
            pipeline.release(*chunk);
            message("  zip warning: could not open for reading: " + m.diskPath + "\n");
            return kZipOk;
        }
        EntryRecord e = entryFor(m);
        // The first chunk decides: data whose start does not shrink is stored.
        bool stored = job_.level == 0 || chunk->deflated.size() >= chunk->size();
        // An empty file is stored too, since its deflated size cannot be below 0.
        e.method = stored ? kMethodStored : kMethodDeflated;
        // Chunks that were deflated before this mark was seen do no harm: the loop below writes
        // data() for a stored member and ignores deflated.
        if (stored && !chunk->last) pipeline.markStored(chunk->member);
        if (!stored) e.flags |= levelFlags(job_.level);
        // Has to be settled before the header goes out, because the ZIP64 field adds 20 bytes that
        // could not be inserted once data follows.
        e.zip64Local = m.size >= kZip64Reserve;
        // A member of one chunk is known whole: its header goes out complete, with no seek back
        // (which would also flush the output buffer once per small file).
        bool whole = chunk->last;
        if (whole) {
            e.crc = chunk->crc;
            e.uncompressedSize = chunk->size();
            e.compressedSize = stored ? chunk->size() : chunk->deflated.size();
        }
        if (!put(localHeader(e))) return writeFailed();
        if (whole) e.uncompressedSize = e.compressedSize = 0;  // counted again below
        bool readFailed = false;
        for (;;) {
            int rc = stored ? putData(chunk->data(), chunk->size())
                            : putData(chunk->deflated.data(), chunk->deflated.size());
            if (rc != kZipOk) return rc;
            // No bytes counted yet means this is the first chunk, whose CRC is taken as it is. For
            // later chunks crc32_combine yields the CRC of the joined data from the two CRCs and
            // the length of the second part, so the workers can each take theirs independently.
            e.crc = e.uncompressedSize == 0
                        ? chunk->crc
                        : static_cast<uint32_t>(crc32_combine(e.crc, chunk->crc,
                                                              static_cast<z_off_t>(chunk->size())));
            e.uncompressedSize += chunk->size();
            e.compressedSize += stored ? chunk->size() : chunk->deflated.size();
            readFailed = readFailed || chunk->readFailed;
            bool last = chunk->last;
            // The budget goes back before the next chunk is asked for, which gives the reader room
            // to produce it.
            pipeline.release(*chunk);
            if (last) break;
            chunk = pipeline.next();
            if (!chunk) return noChunk(pipeline);
        }
        if (!e.zip64Local && (e.compressedSize >= kMax32 || e.uncompressedSize >= kMax32)) {
            return writeFailed();  // cannot happen below the reserve, kept as a guard
        }
        if (!whole && !patchLocalHeader(e)) return writeFailed();
        // A member read only in part stays in the archive; its CRC and sizes describe the bytes
        // that were written.
        if (readFailed) {
            message("  zip warning: could not read all of: " + m.diskPath + "\n");
        }
        // Recorded only now that the CRC and sizes are final, because the central header is built
        // from this copy.
        entries_.push_back(e);
        added(e, m);
        return kZipOk;
    }

    // Fills in the CRC and sizes now that the data is written.
    bool patchLocalHeader(const EntryRecord& e) {
        // The header is built again in full, but only the changed bytes are written: 12 for the
        // CRC and the two 32-bit sizes, and 16 for the ZIP64 sizes when present. With the header
        // at 1000 and a 5-byte name these start at 1014 and 1039. The 32-bit sizes of a ZIP64
        // header stay at the marker value.
        std::vector<uint8_t> header = localHeader(e);
        int64_t end = static_cast<int64_t>(position_);
        int64_t at = static_cast<int64_t>(e.localHeaderOffset);
        bool ok =
            platform::seekStream(file_, at + static_cast<int64_t>(kLocalCrcOffset), SEEK_SET) &&
            std::fwrite(header.data() + kLocalCrcOffset, 1, 12, file_) == 12;
        if (ok && e.zip64Local) {
            size_t z = localZip64SizesOffset(e);
            ok = platform::seekStream(file_, at + static_cast<int64_t>(z), SEEK_SET) &&
                 std::fwrite(header.data() + z, 1, 16, file_) == 16;
        }
        // Back to the end, or the next member would overwrite this one's data.
        return ok && platform::seekStream(file_, end, SEEK_SET);
    }

    // Held by reference, so the job must outlive the writer.
    const ZipJob& job_;
    FILE* file_ = nullptr;
    std::string temporary_;
    uint64_t position_ = 0;
    std::vector<EntryRecord> entries_;
};

}  // namespace

int writeZipArchive(const ZipJob& job) {
    if (job.archivePath.empty() || job.level < 0 || job.level > 9) return kZipBadParameters;
    try {
        // When memory runs out, the writer is destroyed before the handler runs, so the temporary
        // file has been dealt with by the time the message is sent.
        ArchiveWriter writer(job);
        return writer.run();
    } catch (const std::bad_alloc&) {
        if (job.message) job.message("\nzip error: Out of memory (while compressing)\n");
        return kZipOutOfMemory;
    }
}
