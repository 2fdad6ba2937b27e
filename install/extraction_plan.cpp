// The checks run in directory order, each entry's in the order the reader has always made them
// (its headers, the bytes it claims, its name, links on its path), so the first bad entry is the
// one refused. Folders are made only once every name has passed.
#include "install/extraction_plan.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/paths.h"

namespace install {

namespace {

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

// A name as the file system tells names apart: two names with one key are one file. Empty and "."
// parts name no folder of their own.
std::string nameKey(const std::string& name) {
    const char separator = platform::pathSeparator();
    const bool fold = platform::namesFoldCase();
    std::string key;
    key.reserve(name.size());
    size_t part = 0;  // where the part being copied starts in key
    auto endPart = [&] {
        if (fold) {
            while (key.size() > part && (key.back() == '.' || key.back() == ' ')) key.pop_back();
        }
        if (key.size() == part || (key.size() == part + 1 && key.back() == '.')) {
            key.resize(part);
        } else {
            key += separator;
        }
        part = key.size();
    };
    for (char c : name) {
        if (c == separator) {
            endPart();
        } else {
            key += fold && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    endPart();
    return key;
}

// What is already in the install folder along members' paths, looked at once per folder: a link
// on the path, or under the name, would send the write (or the folders made for it) elsewhere.
class PathCheck {
  public:
    enum Found { kNothing, kLink, kTaken };
    // kLink for a link on the path or under the name; kTaken when something else is under the
    // name; kNothing when nothing is (also, without a look, below a folder that is not there).
    Found check(const std::string& name, bool folderEntry) {
        const char separator = platform::pathSeparator();
        bool missing = false;
        for (size_t i = 1; i < name.size() && !missing; ++i) {
            if (name[i] != separator) continue;
            auto [known, added] = folders_.emplace(name.substr(0, i), kNothing);
            if (added) known->second = look(known->first);
            if (known->second == kLink) return kLink;
            missing = known->second == kNothing;
        }
        if (missing || folderEntry) return kNothing;
        return look(name);
    }

  private:
    static Found look(const std::string& path) {
        if (!platform::nameTaken(path)) return kNothing;
        return platform::isLink(path) ? kLink : kTaken;
    }

    std::unordered_map<std::string, Found> folders_;
};

// MS-DOS times, converted once each: most members of a payload share a few.
class TimeConversions {
  public:
    bool lastWrite(uint16_t dosDate, uint16_t dosTime, uint64_t& fileTime) {
        uint32_t both = (uint32_t{dosDate} << 16) | dosTime;
        auto found = converted_.find(both);
        if (found == converted_.end()) {
            platform::LocalTime local;
            local.year = 1980 + (dosDate >> 9);
            local.month = (dosDate >> 5) & 0x0F;
            local.day = dosDate & 0x1F;
            local.hour = dosTime >> 11;
            local.minute = (dosTime >> 5) & 0x3F;
            local.second = (dosTime & 0x1F) * 2;
            uint64_t t = 0;
            bool ok = platform::fileTimeFromLocalTime(local, t);
            found = converted_.emplace(both, Converted{ok, t}).first;
        }
        fileTime = found->second.fileTime;
        return found->second.ok;
    }

  private:
    struct Converted {
        bool ok;
        uint64_t fileTime;
    };
    std::map<uint32_t, Converted> converted_;
};

void showInvalidName(ui::Ui& ui, const std::string& text) {
    ui.showMessage(ui::message(text, "Invalid File Name!", ui::Icon::Error));
}

// Reads and checks every entry; a refusal shows its message.
int readEntries(ui::Ui& ui, PayloadFile& payload, const EndRecord& end,
                std::vector<PlannedMember>& plan) {
    ClaimedRanges claimed;
    PathCheck paths;
    TimeConversions times;
    DirectoryWalk walk(payload, end);
    DirectoryEntry entry;
    while (walk.next(entry)) {
        // Two entries sharing a member (or part of one) would write its data twice over.
        if (!claimed.claim(entry.localHeader, entry.localHeader + entry.extent)) {
            ui.showMessage(ui::message("Error reading zip file!", "Error", ui::Icon::Error));
            return kExtractFailed;
        }
        // The names decide where files land: one that leaves the install folder is refused, and
        // so is one that would be cut (two members could end up under one name).
        PlannedMember m;
        m.name = memberPath(entry.storedName);
        if (entry.storedNameLength > kMaxMemberName ||
            entry.storedName.find('\0') != std::string::npos) {
            showInvalidName(ui, "The file name\n" + m.name + "\nis longer than " +
                                    std::to_string(kMaxMemberName) + " characters.");
            return kExtractFailed;
        }
        m.folder = !m.name.empty() && m.name.back() == platform::pathSeparator();
        PathCheck::Found found = PathCheck::kNothing;
        if (!staysInInstallFolder(m.name) ||
            (found = paths.check(m.name, m.folder)) == PathCheck::kLink) {
            showInvalidName(
                ui, "The file name\n" + m.name + "\nleads outside the installation folder.");
            return kExtractFailed;
        }
        m.inTurn = found == PathCheck::kTaken;
        m.header = entry.header;
        m.dataStart = entry.dataStart;
        m.hasTime = times.lastWrite(m.header.modDate, m.header.modTime, m.lastWrite);
        plan.push_back(std::move(m));
    }
    return walk.failed() ? kExtractFailed : kExtractOk;
}

// Makes the folders along every member's path, each once, in the order the members need them.
// A folder that an earlier member writes as a file cannot be made, as when written one by one.
int makeFolders(ui::Ui& ui, std::vector<PlannedMember>& plan) {
    const char separator = platform::pathSeparator();
    std::unordered_set<std::string> files;    // keys of the members written so far
    std::unordered_set<std::string> folders;  // the folders along their paths, as spelled
    for (PlannedMember& m : plan) {
        for (size_t i = 1; i < m.name.size(); ++i) {
            if (m.name[i] != separator) continue;
            std::string folder = m.name.substr(0, i);
            if (!folders.insert(folder).second) continue;
            if (files.count(nameKey(folder)) == 0 &&
                (platform::folderExists(folder) || platform::createFolder(folder) ||
                 platform::folderExists(folder))) {
                continue;
            }
            ui.showMessage(ui::message(folder, "Error Creating Directory", ui::Icon::Error));
            return kFolderNotMade;
        }
        // A second member of one name is written after the first.
        if (!m.folder && !files.insert(nameKey(m.name)).second) m.inTurn = true;
    }
    return kExtractOk;
}

}  // namespace

int PlanExtraction(ui::Ui& ui, PayloadFile& payload, const EndRecord& end,
                   std::vector<PlannedMember>& plan) {
    plan.clear();
    plan.reserve(end.entries);
    int result = readEntries(ui, payload, end, plan);
    return result == kExtractOk ? makeFolders(ui, plan) : result;
}

}  // namespace install
