/*
 * Creates folders and splits paths by looking for the platform's separators in the text.
 * ensureFolderPath hands each longer prefix of a path to ensureFolder, so a parent is there before
 * its child is made.
 */
#include "platform/path_utils.h"

#include "platform/files.h"
#include "platform/paths.h"

int ensureFolder(const std::string& folder, const FolderWarning& showMessage) {
    if (platform::folderExists(folder)) return kFolderExists;
    if (platform::createFolder(folder)) return kFolderCreated;
    if (showMessage) {
        showMessage("Folder: " + folder + "\n" + "does not exist and cannot be created.\n",
                    "ERROR - Cannot Create New Folder.");
    }
    return kFolderFailed;
}

int ensureFolderPath(const std::string& path, const FolderWarning& showMessage) {
    const char separator = platform::pathSeparator();
    // The added separator lets the loop reach the last level too: "/a/b" becomes "/a/b/" and
    // yields "/a", then "/a/b".
    std::string full = withTrailingSeparator(path);
    // This separator ends the root ("/" or "X:\"), so the search for levels to create starts
    // behind it.
    size_t first = full.find(separator);
    int result = kFolderExists;
    for (size_t i = full.find(separator, first + 1); i != std::string::npos;
         i = full.find(separator, i + 1)) {
        result = ensureFolder(full.substr(0, i), showMessage);
        if (result == kFolderFailed) return kFolderFailed;
    }
    return result;
}

std::string folderOfPath(const std::string& path) {
    const std::string separator(1, platform::pathSeparator());
    // The test comes before the decrement, so the unsigned index visits 0 and stops without
    // wrapping.
    for (size_t i = path.size(); i-- > 0;) {
        if (!platform::isFolderBoundary(path[i])) continue;
        if (path[i] == ':') return path.substr(0, i + 1) + separator;
        if (i == 0) return separator;
        return path.substr(0, i + 1);
    }
    return separator;
}

std::string fileNameOfPath(const std::string& fullPath) {
    for (size_t i = fullPath.size(); i-- > 0;) {
        if (platform::isFolderBoundary(fullPath[i])) return fullPath.substr(i + 1);
    }
    return fullPath;
}

std::string withTrailingSeparator(const std::string& path) {
    if (!path.empty() && path.back() == platform::pathSeparator()) return path;
    return path + platform::pathSeparator();
}
