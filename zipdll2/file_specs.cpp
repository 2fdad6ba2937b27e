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

std::string nameOf(const std::string& path) {
    size_t cut = path.size();
    while (cut > 0 && !isBoundary(path[cut - 1])) --cut;
    return path.substr(cut);
}

bool sameName(const std::string& a, const std::string& b) {
#ifdef _WIN32
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
#else
    return a == b;
#endif
}

class Expander {
  public:
    Expander(bool recurse, const std::function<void(const std::string&)>& warn,
             const std::string& ownArchive)
        : recurse_(recurse), warn_(warn), ownName_(nameOf(ownArchive)) {
        if (!ownName_.empty()) ownArchive_ = platform::resolvedPath(ownArchive);
    }

    void expand(const std::string& spec) {
        if (spec.empty()) return;
        size_t cut = spec.size();
        while (cut > 0 && !isBoundary(spec[cut - 1])) --cut;
        std::string prefix = spec.substr(0, cut);
        std::string name = spec.substr(cut);
        if (hasWildCards(name)) {
            root_ = platform::resolvedPath(prefix);
            if (searchPattern(prefix, name) == 0) notMatched(spec);
            return;
        }
        std::string path = spec;
        while (path.size() > 1 && isSeparator(path.back()) &&
               !(path.size() == 3 && path[1] == ':')) {
            path.pop_back();
        }
        if (platform::folderExists(path) || (name.empty() && platform::folderExists(spec))) {
            root_ = platform::resolvedPath(path);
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

    // A link found in the tree: a linked folder could lead anywhere, into a loop too, so it is
    // never entered; a linked file goes in only when it lies within the tree itself.
    void addLink(const std::string& child, bool folder) {
        if (folder) {
            if (warn_) warn_("  zip warning: not entering linked folder: " + child + "\n");
            return;
        }
        // A target that is still a link was not resolved: nothing says where it leads.
        std::string target = platform::resolvedPath(child);
        if (target.empty() || platform::isLink(target) || !insideRoot(target)) {
            if (warn_)
                warn_("  zip warning: link leads outside the folder, skipped: " + child + "\n");
            return;
        }
        add(child, false);
    }

    bool insideRoot(const std::string& target) const {
        if (root_.empty() || target.size() <= root_.size()) return false;
        if (target.compare(0, root_.size(), root_) != 0) return false;
        return isBoundary(root_.back()) || isBoundary(target[root_.size()]);
    }

    // The archive being written is never a member of itself, whatever name leads to it.
    bool isOwnArchive(const std::string& diskPath) const {
        return !ownArchive_.empty() && sameName(nameOf(diskPath), ownName_) &&
               platform::resolvedPath(diskPath) == ownArchive_;
    }

    void add(const std::string& diskPath, bool folder) {
        if (!folder && isOwnArchive(diskPath)) return;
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
            if (f.isLink) {
                addLink(child, f.isFolder);
            } else if (!f.isFolder) {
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
            if (f.isLink) {
                addLink(child, f.isFolder);
                ++matched;
            } else if (!f.isFolder) {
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
            if (f.isFolder && !f.isLink && taken.count(f.name) == 0) {
                matched += searchPattern(joined(folder, f.name), pattern);
            }
        }
        return matched;
    }

    bool recurse_;
    const std::function<void(const std::string&)>& warn_;
    std::unordered_set<std::string> seen_;
    std::string root_;  // resolved: the folder the current specification searches
    std::string ownName_, ownArchive_;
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
                                       const std::function<void(const std::string&)>& warn,
                                       const std::string& ownArchive) {
    Expander expander(recurse, warn, ownArchive);
    for (const std::string& spec : specs) expander.expand(spec);
    return std::move(expander.members);
}
