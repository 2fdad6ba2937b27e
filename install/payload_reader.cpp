// ExtractPayload walks the central directory in order. The end record is searched backwards in the
// last 32,000 bytes; the directory's real position is the end record's position minus the
// directory size, and its distance from the recorded offset (the displacement: data in front of
// the archive) is added to every recorded local-header offset.
#include "install/payload_reader.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

#include "crypto/byte_order.h"
#include "install/member_prefetch.h"
#include "install/zip_layout.h"
#include "platform/path_utils.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system_info.h"

namespace install {

namespace {

using namespace zip_layout;

constexpr size_t kEndRecordSearch = kEndSearch;
constexpr size_t kEndRecordSize = kEndSize;
constexpr size_t kCentralHeaderSize = kCentralSize;
constexpr size_t kLocalHeaderSize = kLocalSize;

bool hasSignature(const uint8_t* p, uint32_t signature) { return get32(p) == signature; }

struct EndRecord {
    uint64_t position = 0;
    uint16_t entries = 0;
    uint32_t directorySize = 0;
    uint32_t directoryOffset = 0;
};

bool findEndRecord(PayloadFile& payload, uint64_t size, EndRecord& end) {
    size_t tail = static_cast<size_t>(std::min<uint64_t>(kEndRecordSearch, size));
    if (tail < kEndRecordSize) return false;
    std::vector<uint8_t> buffer(tail);
    if (!payload.readAt(size - tail, buffer.data(), tail)) return false;
    for (size_t i = tail - kEndRecordSize + 1; i-- > 0;) {
        const uint8_t* p = buffer.data() + i;
        if (!hasSignature(p, kEndSignature)) continue;
        end.position = size - tail + i;
        end.entries = getLittleEndian16(p + kEndEntries);
        end.directorySize = getLittleEndian(p + kEndDirectorySize);
        end.directoryOffset = getLittleEndian(p + kEndDirectoryOffset);
        return true;
    }
    return false;
}

// Reads a name of length bytes, keeping at most kMaxMemberName of them.
bool readName(PayloadFile& payload, uint16_t length, std::string& name) {
    name.resize(std::min<size_t>(length, kMaxMemberName));
    return payload.read(name.data(), name.size()) == name.size();
}

class WindowShown {
  public:
    WindowShown(UnzipWindow* window, const std::string& title, const std::string& line)
        : window_(window) {
        if (window_) {
            window_->open(title, line);
            window_->setRange(0, kProgressRange);
            window_->setPosition(0);
        }
    }
    ~WindowShown() {
        if (window_) window_->close();
    }
    WindowShown(const WindowShown&) = delete;
    WindowShown& operator=(const WindowShown&) = delete;

  private:
    UnzipWindow* window_;
};

// The byte ranges of the payload that members already took.
class ClaimedRanges {
  public:
    // False when [begin, end) overlaps a range claimed before.
    bool claim(uint64_t begin, uint64_t end) {
        auto next = ranges_.lower_bound(begin);
        if (next != ranges_.end() && next->first < end) return false;
        if (next != ranges_.begin() && std::prev(next)->second > begin) return false;
        ranges_.emplace(begin, end);
        return true;
    }

  private:
    std::map<uint64_t, uint64_t> ranges_;  // begin -> end
};

// The first folder along the relative path, or the path itself, that is a link; "" for none.
std::string firstLinkOnPath(const std::string& path) {
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != platform::pathSeparator()) continue;
        if (i == 0) continue;
        std::string part = path.substr(0, i);
        if (platform::isLink(part)) return part;
    }
    return "";
}

// The members worth decoding ahead, found by a first walk of the directory that only reads; the
// walk that writes checks everything again. entryJob maps each entry to its job, or -1.
std::vector<MemberPrefetch::Job> planPrefetch(PayloadFile& payload, const EndRecord& end,
                                              std::vector<int64_t>& entryJob) {
    std::vector<MemberPrefetch::Job> jobs;
    entryJob.assign(end.entries, -1);
    int64_t directory = static_cast<int64_t>(end.position) - end.directorySize;
    int64_t displacement = directory - static_cast<int64_t>(end.directoryOffset);
    for (unsigned entry = 0; entry < end.entries; ++entry) {
        uint8_t central[kCentralHeaderSize];
        uint8_t header[kLocalHeaderSize];
        if (directory < 0 ||
            !payload.readAt(static_cast<uint64_t>(directory), central, sizeof central) ||
            !hasSignature(central, kCentralSignature)) {
            break;
        }
        directory += static_cast<int64_t>(kCentralHeaderSize) +
                     getLittleEndian16(central + kCentralNameLength) +
                     getLittleEndian16(central + kCentralExtraLength) +
                     getLittleEndian16(central + kCentralCommentLength);
        int64_t local = displacement + getLittleEndian(central + kCentralLocalOffset);
        if (local < 0 || !payload.readAt(static_cast<uint64_t>(local), header, sizeof header) ||
            !hasSignature(header, kLocalSignature)) {
            break;
        }
        MemberPrefetch::Job job;
        job.dataStart = static_cast<uint64_t>(local) + kLocalHeaderSize +
                        getLittleEndian16(header + kLocalNameLength) +
                        getLittleEndian16(header + kLocalExtraLength);
        MemberHeader& m = job.header;
        m.flags = getLittleEndian16(header + kLocalFlags);
        m.method = getLittleEndian16(header + kLocalMethod);
        m.modTime = getLittleEndian16(header + kLocalTime);
        m.modDate = getLittleEndian16(header + kLocalDate);
        m.crc32 = getLittleEndian(header + kLocalCrc);
        m.compressedSize = getLittleEndian(header + kLocalCompressedSize);
        m.uncompressedSize = getLittleEndian(header + kLocalUncompressedSize);
        if (m.flags & kFlagSizesAfterData) {
            m.crc32 = getLittleEndian(central + kCentralCrc);
            m.compressedSize = getLittleEndian(central + kCentralCompressedSize);
            m.uncompressedSize = getLittleEndian(central + kCentralUncompressedSize);
        }
        bool known = m.method == kMethodStored || m.method == kMethodDeflated;
        if (!known || m.uncompressedSize == 0) continue;
        entryJob[entry] = static_cast<int64_t>(jobs.size());
        jobs.push_back(job);
    }
    return jobs;
}

// One processor writes; the others, up to eight, decode ahead.
unsigned prefetchWorkers() {
    unsigned usable = platform::processorsAvailable();
    return usable <= 1 ? 0 : std::min(usable - 1, 8u);
}

int extractEntries(PayloadFile& payload, const std::string& payloadPath, const EndRecord& end,
                   const std::string& installFolder, UninstallScript* script,
                   Extraction& extraction, UnzipWindow* window) {
    std::vector<int64_t> entryJob;
    unsigned workers = prefetchWorkers();
    std::vector<MemberPrefetch::Job> jobs;
    if (workers > 0) jobs = planPrefetch(payload, end, entryJob);
    MemberPrefetch prefetch(payloadPath, std::move(jobs), workers);
    ClaimedRanges claimed;
    int64_t directory = static_cast<int64_t>(end.position) - end.directorySize;
    int64_t displacement = directory - static_cast<int64_t>(end.directoryOffset);
    std::string centralName;
    std::string storedName;
    for (unsigned entry = 0; entry < end.entries; ++entry) {
        extraction.ui().dispatchWaitingMessages();

        uint8_t central[kCentralHeaderSize];
        if (directory < 0 ||
            !payload.readAt(static_cast<uint64_t>(directory), central, sizeof central) ||
            !hasSignature(central, kCentralSignature) ||
            !readName(payload, getLittleEndian16(central + kCentralNameLength), centralName)) {
            return kExtractFailed;
        }
        directory += static_cast<int64_t>(kCentralHeaderSize) +
                     getLittleEndian16(central + kCentralNameLength) +
                     getLittleEndian16(central + kCentralExtraLength) +
                     getLittleEndian16(central + kCentralCommentLength);

        int64_t local = displacement + getLittleEndian(central + kCentralLocalOffset);
        uint8_t header[kLocalHeaderSize];
        if (local < 0 || !payload.readAt(static_cast<uint64_t>(local), header, sizeof header) ||
            !hasSignature(header, kLocalSignature) ||
            !readName(payload, getLittleEndian16(header + kLocalNameLength), storedName) ||
            !payload.seek(static_cast<uint64_t>(local) + kLocalHeaderSize +
                          getLittleEndian16(header + kLocalNameLength) +
                          getLittleEndian16(header + kLocalExtraLength))) {
            return kExtractFailed;
        }

        MemberHeader member;
        member.flags = getLittleEndian16(header + kLocalFlags);
        member.method = getLittleEndian16(header + kLocalMethod);
        member.modTime = getLittleEndian16(header + kLocalTime);
        member.modDate = getLittleEndian16(header + kLocalDate);
        member.crc32 = getLittleEndian(header + kLocalCrc);
        member.compressedSize = getLittleEndian(header + kLocalCompressedSize);
        member.uncompressedSize = getLittleEndian(header + kLocalUncompressedSize);
        if (member.flags & kFlagSizesAfterData) {
            member.crc32 = getLittleEndian(central + kCentralCrc);
            member.compressedSize = getLittleEndian(central + kCentralCompressedSize);
            member.uncompressedSize = getLittleEndian(central + kCentralUncompressedSize);
        }
        // Two entries sharing a member (or part of one) would write its data twice over.
        const uint64_t start = static_cast<uint64_t>(local);
        const uint64_t extent = kLocalHeaderSize + getLittleEndian16(header + kLocalNameLength) +
                                getLittleEndian16(header + kLocalExtraLength) +
                                uint64_t{member.compressedSize};
        if (!claimed.claim(start, start + extent)) {
            extraction.showError("Error reading zip file!", "Error", ui::Icon::Error);
            return kExtractFailed;
        }

        // The names decide where files land: one that leaves the install folder is refused, and
        // so is one that would be cut (two members could end up under one name).
        std::string name = memberPath(storedName);
        const uint16_t storedLength = getLittleEndian16(header + kLocalNameLength);
        if (storedLength > kMaxMemberName || storedName.find('\0') != std::string::npos) {
            extraction.showError("The file name\n" + name + "\nis longer than " +
                                     std::to_string(kMaxMemberName) + " characters.",
                                 "Invalid File Name!", ui::Icon::Error);
            return kExtractFailed;
        }
        if (!staysInInstallFolder(name)) {
            extraction.showError(
                "The file name\n" + name + "\nleads outside the installation folder.",
                "Invalid File Name!", ui::Icon::Error);
            return kExtractFailed;
        }
        // A link already in the install folder, on the path or under the name, would send the
        // write (or the folders made for it) elsewhere.
        if (!firstLinkOnPath(name).empty()) {
            extraction.showError(
                "The file name\n" + name + "\nleads outside the installation folder.",
                "Invalid File Name!", ui::Icon::Error);
            return kExtractFailed;
        }
        if (MakeFolders(extraction.ui(), name, name.size()) != kExtractOk) return kFolderNotMade;
        if (!name.empty() && name.back() == platform::pathSeparator()) continue;  // a folder entry

        if (window) window->setText("Extracting: " + name);
        // Listed before it is written, so that a rollback also removes a half-written member.
        if (script) script->writeLine("File:" + installFolder + name);
        int result = kNotDecoded;
        Extraction::ProgressMark before = extraction.progressMark();
        if (prefetch.active() && entry < entryJob.size() && entryJob[entry] >= 0) {
            result = prefetch.write(static_cast<size_t>(entryJob[entry]), name, extraction);
        }
        if (result == kNotDecoded) {
            extraction.rewindProgress(before);
            result = ExtractMember(payload, member, name, extraction);
        }
        if (result != kExtractOk) return result;
    }
    return kExtractOk;
}

}  // namespace

void Extraction::showError(const std::string& text, const std::string& title, ui::Icon icon) {
    ui_.showMessage(ui::message(text, title, icon));
}

void Extraction::addStoredBytes(uint64_t n) {
    processed_ += n;
    updateBar();
}

void Extraction::addDeflatedBytes(uint64_t n) {
    constexpr uint64_t kStep = 2000;
    deflatedRead_ += n;
    while (deflatedRead_ - deflatedCounted_ >= kStep) {
        deflatedCounted_ += kStep;
        processed_ += kStep;
    }
    updateBar();
}

void Extraction::updateBar() {
    if (window_ == nullptr || payloadSize_ == 0) return;
    int position = static_cast<int>(
        std::min<uint64_t>(kProgressRange, kProgressRange * processed_ / payloadSize_));
    if (position > position_) {
        position_ = position;
        window_->setPosition(position);
    }
}

std::string memberPath(const std::string& storedName) {
    std::string name = storedName.substr(0, std::min(storedName.find('\0'), kMaxMemberName));
    for (char& c : name) {
        if (c == '/' || c == '\\') c = platform::pathSeparator();
    }
    return name;
}

bool staysInInstallFolder(const std::string& path) {
    return checkMemberName(path.c_str(), platform::pathSeparator()) == NameCheck::Ok;
}

int ExtractPayload(ui::Ui& ui, UnzipWindow* window, const std::string& setupFolder,
                   const std::string& payloadName, const std::string& installFolder,
                   UninstallScript* script) {
    std::string payloadPath = withTrailingSeparator(setupFolder) + payloadName;
    PayloadFile payload;
    uint64_t size = 0;
    EndRecord end;
    if (!payload.open(payloadPath) || !payload.size(size) || !findEndRecord(payload, size, end)) {
        return kExtractFailed;
    }

    std::string folder = withTrailingSeparator(installFolder);
    if (MakeFolders(ui, folder, folder.size()) != kExtractOk ||
        !platform::setCurrentDirectory(folder)) {
        return kExtractFailed;
    }

    WindowShown shown(window, "Installing files to: " + folder, "Decompressing: " + payloadPath);
    Extraction extraction(ui, window, size);
    return extractEntries(payload, payloadPath, end, folder, script, extraction, window);
}

bool ListPayloadFiles(const std::string& archivePath, std::vector<std::string>& names) {
    names.clear();
    PayloadFile payload;
    uint64_t size = 0;
    EndRecord end;
    if (!payload.open(archivePath) || !payload.size(size) || !findEndRecord(payload, size, end)) {
        return false;
    }
    int64_t directory = static_cast<int64_t>(end.position) - end.directorySize;
    int64_t displacement = directory - static_cast<int64_t>(end.directoryOffset);
    std::string storedName;
    for (unsigned entry = 0; entry < end.entries; ++entry) {
        uint8_t central[kCentralHeaderSize];
        if (directory < 0 ||
            !payload.readAt(static_cast<uint64_t>(directory), central, sizeof central) ||
            !hasSignature(central, kCentralSignature)) {
            return false;
        }
        directory += static_cast<int64_t>(kCentralHeaderSize) + getLittleEndian16(central + 28) +
                     getLittleEndian16(central + 30) + getLittleEndian16(central + 32);
        // The local name is the one the extraction writes.
        int64_t local = displacement + getLittleEndian(central + 42);
        uint8_t header[kLocalHeaderSize];
        if (local < 0 || !payload.readAt(static_cast<uint64_t>(local), header, sizeof header) ||
            !hasSignature(header, kLocalSignature) ||
            !readName(payload, getLittleEndian16(header + 26), storedName)) {
            return false;
        }
        std::string name = memberPath(storedName);
        if (!name.empty() && name.back() != platform::pathSeparator()) names.push_back(name);
    }
    return true;
}

}  // namespace install
