/*
 * Turns the command line's inputs into a flat list of files, each with its output path and, if it
 * cannot be signed, the problem. An argument is read as a list file, a folder or a file name, in
 * that order of tests, and all three end in add(), which appends the entry and detects clashing
 * outputs. Folders are walked depth first, with the canonical path of the top folder carried along
 * to judge links by. An unreadable list sets an error that ends the collection, so callers look at
 * the error before using the files.
 */
#include "batch/batch_inputs.h"

#include <cstdio>
#include <set>

#include "platform/path_utils.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

constexpr size_t kLongestListLine = 4096;

// Output paths compare as the file system compares names: without regard to case on Windows.
std::string pathKey(const std::string& path) {
#ifdef _WIN32
    std::string key = path;
    // Folding byte by byte keeps the length, which isInside() relies on when it cuts a key at
    // root.size().
    for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return key;
#else
    return path;
#endif
}

bool isInside(const std::string& canonical, const std::string& canonicalRoot) {
    const std::string root = withTrailingSeparator(canonicalRoot);
    return pathKey(canonical).compare(0, root.size(), pathKey(root)) == 0;
}

class Collector {
  public:
    Collector(bool recurse, OutputChoice output, const std::string& outputFolder)
        : recurse_(recurse), output_(output), outputFolder_(outputFolder) {
        if (output_ == OutputChoice::Folder) {
            outputCanonical_ = platform::canonicalPath(outputFolder);
            outputFull_ = platform::fullPath(outputFolder, 4096);
        }
    }

    void argument(const std::string& a) {
        // A lone "@" is too short to name a list and is taken as a file name.
        if (a.size() > 1 && a[0] == '@') {
            list(a.substr(1));
        } else if (platform::folderExists(withoutTrailingSeparator(a))) {
            const std::string root = withoutTrailingSeparator(a);
            folder(root, platform::canonicalPath(root), "");
        } else {
            add(a, fileNameOfPath(a));
        }
    }

    BatchInputs result;

  private:
    static std::string withoutTrailingSeparator(std::string path) {
        // "docs//" becomes "docs", but "/" and "C:\" stay whole: "C:" alone would mean the current
        // folder of that drive.
        while (path.size() > 1 && platform::isFolderBoundary(path.back()) &&
               !(path.size() >= 2 && path[path.size() - 2] == ':')) {
            path.pop_back();
        }
        return path;
    }

    void list(const std::string& listFile) {
        // Binary mode, so that on Windows a Ctrl-Z byte does not end the list early; the CR of a
        // CRLF line end is then removed by hand below.
        FILE* file = std::fopen(listFile.c_str(), "rb");
        if (file == nullptr) {
            result.error = "The list file cannot be read: " + listFile;
            return;
        }
        std::string line;
        bool tooLong = false;
        // At the end of the file the body runs once more if a line is pending, so a last line
        // without a line end still counts.
        for (int c; (c = std::fgetc(file)) != EOF || !line.empty();) {
            if (c == EOF || c == '\n') {
                while (!line.empty() && line.back() == '\r') line.pop_back();
                if (tooLong) {
                    result.error = "A line of the list file is too long: " + listFile;
                    break;
                }
                if (!line.empty()) argument(line);
                line.clear();
                if (c == EOF) break;
            } else if (line.size() < kLongestListLine) {
                line += static_cast<char>(c);
            } else {
                tooLong = true;
            }
        }
        if (std::ferror(file) && result.error.empty()) {
            result.error = "The list file cannot be read: " + listFile;
        }
        std::fclose(file);
    }

    // relative: the path below the FOLDER argument, with a separator at its end (or "").
    void folder(const std::string& path, const std::string& canonicalRoot,
                const std::string& relative) {
        const std::string base = withTrailingSeparator(path);
        for (const platform::FoundFile& entry : platform::findFiles(path, "*")) {
            const std::string full = base + entry.name;
            // Tested before anything else, so that an output folder lying inside the input folder
            // is neither entered nor noted.
            if (isOutputFolder(full)) continue;
            if (platform::isLink(full)) {
                const std::string target = platform::canonicalPath(full);
                // An empty target, as from a link that leads nowhere, is refused like one leading
                // outside. Refusing folder links altogether also keeps the walk from going round
                // in circles.
                if (entry.isFolder || target.empty() || !isInside(target, canonicalRoot)) {
                    result.notes.push_back("not followed: " + full +
                                           (entry.isFolder
                                                ? " (a link to a folder)"
                                                : " (a link leading outside " + path + ")"));
                    continue;
                }
            }
            if (entry.isFolder) {
                if (recurse_) {
                    folder(full, canonicalRoot, relative + entry.name + platform::pathSeparator());
                }
                continue;
            }
            add(full, relative + entry.name);
        }
    }

    bool isOutputFolder(const std::string& path) const {
        // outputFull_ is set only for OutputChoice::Folder, so in-place runs skip the path lookup
        // for every entry.
        if (outputFull_.empty()) return false;
        const std::string canonical = platform::canonicalPath(path);
        return !canonical.empty() && !outputCanonical_.empty() &&
               pathKey(canonical) == pathKey(outputCanonical_);
    }

    void add(const std::string& input, const std::string& relative) {
        BatchFile file;
        file.input = input;
        file.output = output_ == OutputChoice::Folder
                          ? withTrailingSeparator(outputFolder_) + relative
                          : input;
        if (!platform::fileExists(input)) {
            file.problem = platform::folderExists(input) ? "a folder (give -r to sign its files)"
                                                         : "not found";
        } else {
            const std::string full = platform::fullPath(file.output, 4096);
            const std::string key = pathKey(full.empty() ? file.output : full);
            // Only inputs that exist claim an output path, so a missing one never blocks a later
            // file. With -o out, a/n.txt and b/n.txt both map to out/n.txt and the second gets the
            // problem; in place, a file given twice is caught the same way.
            if (!outputs_.insert(key).second) {
                file.problem = "another input has the same output: " + file.output;
            }
        }
        result.files.push_back(std::move(file));
    }

    bool recurse_;
    OutputChoice output_;
    std::string outputFolder_;
    std::string outputCanonical_;
    std::string outputFull_;
    std::set<std::string> outputs_;
};

}  // namespace

BatchInputs collectBatchInputs(const std::vector<std::string>& arguments, bool recurse,
                               OutputChoice output, const std::string& outputFolder) {
    Collector collector(recurse, output, outputFolder);
    for (const std::string& a : arguments) {
        collector.argument(a);
        if (!collector.result.error.empty()) break;
    }
    // A member is not moved out by a plain return, so without std::move the whole list would be
    // copied.
    return std::move(collector.result);
}
