// ExtractPayload plans the whole extraction first (every entry read and checked, the folders
// made), then hands the members to MemberWorkers and reports them in directory order.
#include "install/payload_reader.h"

#include <algorithm>
#include <vector>

#include "install/extract_member.h"
#include "install/extraction_plan.h"
#include "install/member_workers.h"
#include "install/payload_directory.h"
#include "platform/files.h"
#include "platform/path_utils.h"
#include "platform/paths.h"
#include "platform/system_info.h"

namespace install {

namespace {

// Threads that write members beside the reader's own, which writes too: one for every further
// processor the process may use, up to this many.
constexpr unsigned kMaxWorkers = 16;

unsigned workerCount() { return std::min(platform::processorsAvailable() - 1, kMaxWorkers); }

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

// Moves the bar by the pieces the member read, as they were read.
void countReads(Extraction& extraction, const PlannedMember& member, const MemberOutcome& outcome) {
    const bool deflated = member.header.method == kMethodDeflated;
    if (deflated && outcome.created) extraction.startDeflatedMember();
    for (const auto& [size, times] : outcome.reads) {
        for (uint32_t k = 0; k < times; ++k) {
            if (deflated) {
                extraction.addDeflatedBytes(size);
            } else {
                extraction.addStoredBytes(size);
            }
        }
    }
}

int extractMembers(PayloadFile& payload, const std::string& payloadPath,
                   const std::vector<PlannedMember>& plan, const std::string& installFolder,
                   UninstallScript* script, Extraction& extraction, UnzipWindow* window) {
    std::vector<MemberOutcome> outcomes(plan.size());
    MemberWorkers workers(payloadPath, plan, outcomes, workerCount());
    MemberScratch scratch;
    for (size_t i = 0; i < plan.size(); ++i) {
        extraction.ui().dispatchWaitingMessages();
        const PlannedMember& member = plan[i];
        if (member.folder) continue;

        if (window) window->setText("Extracting: " + member.name);
        // Listed before its result counts, so that a rollback also removes a member that failed
        // halfway.
        if (script) script->writeLine("File:" + installFolder + member.name);
        workers.extract(i, payload, scratch);
        MemberOutcome& outcome = outcomes[i];
        // Memory may have run short beside the other workers: once more, now.
        if (outcome.result == kOutOfMemory) ExtractMember(payload, member, scratch, outcome);
        countReads(extraction, member, outcome);
        if (outcome.hasMessage) extraction.ui().showMessage(outcome.message);
        if (outcome.result != kExtractOk) {
            // The members after a failed one were never to be written: those written ahead of
            // their turn go again (none of them replaced a file that was there).
            workers.stop();
            for (size_t j = i + 1; j < plan.size(); ++j) {
                if (outcomes[j].created) platform::deleteFile(plan[j].name);
            }
            return outcome.result;
        }
    }
    return kExtractOk;
}

}  // namespace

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
    return zip_layout::checkMemberName(path.c_str(), platform::pathSeparator()) ==
           zip_layout::NameCheck::Ok;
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
    std::vector<PlannedMember> plan;
    if (int planned = PlanExtraction(ui, payload, end, plan); planned != kExtractOk) {
        return planned;
    }
    Extraction extraction(ui, window, size);
    return extractMembers(payload, payloadPath, plan, folder, script, extraction, window);
}

bool ListPayloadFiles(const std::string& archivePath, std::vector<std::string>& names) {
    names.clear();
    PayloadFile payload;
    uint64_t size = 0;
    EndRecord end;
    if (!payload.open(archivePath) || !payload.size(size) || !findEndRecord(payload, size, end)) {
        return false;
    }
    // The local name is the one the extraction writes.
    DirectoryWalk walk(payload, end);
    DirectoryEntry entry;
    while (walk.next(entry)) {
        std::string name = memberPath(entry.storedName);
        if (!name.empty() && name.back() != platform::pathSeparator()) names.push_back(name);
    }
    return !walk.failed();
}

}  // namespace install
