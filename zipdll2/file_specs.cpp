#include "zipdll2/file_specs.h"

#include <cctype>
#include <set>
#include <unordered_set>

#include "platform/files.h"
#include "platform/paths.h"

namespace {

// Windows reads both slashes as separators; elsewhere a backslash is part of a name.
bool isSeparator(char c) { return c == '/' || c == platform::pathSeparator(); }

bool isBoundary(char c) { return c == '/' || platform::isFolderBoundary(c); }

class Expander {
  public:
    Expander(bool recurse, const std::function<void(const std::string&)>& warn)
        : recurse_(recurse), warn_(warn) {}

    void expand(const std::string& spec) {
        if (spec.empty()) return;
        size_t cut = spec.size();
        while (cut > 0 && !isBoundary(spec[cut - 1])) --cut;
        std::string prefix = spec.substr(0, cut);
        std::string name = spec.substr(cut);
        if (hasWildCards(name)) {
            if (searchPattern(prefix, name) == 0) notMatched(spec);
            return;
        }
        std::string path = spec;
        while (path.size() > 1 && isSeparator(path.back()) &&
               !(path.size() == 3 && path[1] == ':')) {
            path.pop_back();
        }
        if (platform::folderExists(path) || (name.empty() && platform::folderExists(spec))) {
            addFolder(path, true);
        } else if (platform::fileExists(spec)) {
            add(spec, false);
        } else {
            notMatched(spec);
        }
    }

    std::vector<ZipMember> members;

  private:
    void notMatched(const std::string& spec) {
        if (warn_) warn_("  zip warning: name not matched: " + spec + "\n");
    }

    static std::string joined(const std::string& folder, const std::string& name) {
        if (folder.empty() || isBoundary(folder.back())) return folder + name;
        return folder + platform::pathSeparator() + name;
    }

    void add(const std::string& diskPath, bool folder) {
        ZipMember m;
        m.diskPath = diskPath;
        m.isFolder = folder;
        m.storedName = storedNameOf(diskPath);
        if (m.storedName.empty()) return;  // the current folder or a root adds no entry itself
        if (folder) m.storedName += '/';
        if (!seen_.insert(m.storedName).second) return;
        platform::FileTimes times;
        if (platform::getFileTimes(diskPath, times)) m.lastWrite = times.lastWrite;
        if (!folder) platform::getFileSize(diskPath, m.size);
        if (!platform::getFileAttributes(diskPath, m.attributes)) {
            m.attributes = folder ? platform::kAttributeDirectory : platform::kAttributeArchive;
        }
        m.attributes &= 0x37;  // the MS-DOS bits: read-only, hidden, system, folder, archive
        members.push_back(std::move(m));
    }

    // A folder's entry and its files; with recurse, everything below it.
    void addFolder(const std::string& path, bool withEntry) {
        if (withEntry) add(path, true);
        std::string search = path.empty() ? std::string(".") : path;
        for (const platform::FoundFile& f : platform::findFiles(search, "*")) {
            std::string child = joined(path, f.name);
            if (!f.isFolder) {
                add(child, false);
            } else if (recurse_) {
                addFolder(child, true);
            }
        }
    }

    // Entries of the folder that match the pattern, then, with recurse, the same search in every
    // sub-folder. Returns the number of matches.
    size_t searchPattern(const std::string& folder, const std::string& pattern) {
        std::string search = folder.empty() ? std::string(".") : folder;
        size_t matched = 0;
        std::set<std::string> taken;
        for (const platform::FoundFile& f : platform::findFiles(search, pattern)) {
            std::string child = joined(folder, f.name);
            if (!f.isFolder) {
                add(child, false);
                ++matched;
            } else if (recurse_) {
                addFolder(child, true);
                taken.insert(f.name);
                ++matched;
            }
        }
        if (!recurse_) return matched;
        for (const platform::FoundFile& f : platform::findFiles(search, "*")) {
            if (f.isFolder && taken.count(f.name) == 0) {
                matched += searchPattern(joined(folder, f.name), pattern);
            }
        }
        return matched;
    }

    bool recurse_;
    const std::function<void(const std::string&)>& warn_;
    std::unordered_set<std::string> seen_;
};

}  // namespace

bool hasWildCards(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

std::string storedNameOf(const std::string& path) {
    size_t start = 0;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        start = 2;
    }
    std::vector<std::string> parts;
    for (size_t i = start; i <= path.size();) {
        size_t end = i;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        std::string part = path.substr(i, end - i);
        // ".." takes back the part before it and never climbs above the archive's top.
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        i = end + 1;
    }
    std::string name;
    for (const std::string& part : parts) name += (name.empty() ? "" : "/") + part;
    return name;
}

std::vector<ZipMember> expandFileSpecs(const std::vector<std::string>& specs, bool recurse,
                                       const std::function<void(const std::string&)>& warn) {
    Expander expander(recurse, warn);
    for (const std::string& spec : specs) expander.expand(spec);
    return std::move(expander.members);
}
