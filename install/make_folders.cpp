/*
 * Makes the folders along a path from the outermost inwards and stops with a message at the first
 * that cannot be made.
 */
#include <algorithm>
#include <cctype>

#include "install/payload_reader.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace install {

int MakeFolders(ui::Ui& ui, const std::string& path, size_t length) {
    const char separator = platform::pathSeparator();
    length = std::min(length, path.size());
    // The root of a drive ("C:\") or of the file system ("/") is never made.
    size_t start = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
                           path[1] == ':' && path[2] == separator
                       ? 3
                       : 1;
    for (size_t i = start; i < length; ++i) {
        // A last part with no separator after it is not made: "C:\a\b\" gives C:\a and C:\a\b,
        // "C:\a\b" just C:\a.
        if (path[i] != separator) continue;
        std::string folder = path.substr(0, i);
        // createFolder can fail because another process made the folder after the first check; the
        // second check accepts that.
        if (platform::folderExists(folder) || platform::createFolder(folder) ||
            platform::folderExists(folder)) {
            continue;
        }
        ui.showMessage(ui::message(folder, "Error Creating Directory", ui::Icon::Error));
        return kFolderNotMade;
    }
    return kExtractOk;
}

}  // namespace install
