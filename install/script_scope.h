// The places an uninstall script may remove things from: what the installer could have written.
// A script lies in a folder that its user may be able to write, so a line naming anything else
// (a system file, a path that climbs out with "..", a link planted in the folder, another
// vendor's key) is never carried out with the uninstaller's rights.
#pragma once

#include <string>
#include <vector>

#include "platform/settings.h"

namespace install {

class ScriptScope {
  public:
    // Any file or folder strictly below folder.
    void allowTree(const std::string& folder);
    // Only these paths relative to folder ("QVN File Signer\ReadMe.lnk"; a trailing separator
    // is ignored).
    void allowNames(const std::string& folder, const std::vector<std::string>& names);
    // The key keyPath under root and, when withSubkeys, every key below it.
    void allowKey(platform::RootKey root, const std::string& keyPath, bool withSubkeys);

    // A file or folder entry: an absolute path without "." or ".." parts (nor the forms Windows
    // reads as those) and without empty parts, inside an allowed place, with no link or reparse
    // point on the way below that place.
    bool allowsPath(const std::string& path) const;
    // A key path ("A\B\C", a trailing "\" allowed) that names an allowed key; compared without
    // regard to case, as the registry does.
    bool allowsKey(platform::RootKey root, const std::string& keyPath) const;

  private:
    struct Place {
        std::string folder;              // ends with a separator
        std::vector<std::string> names;  // empty: the whole tree
    };
    struct KeyPlace {
        platform::RootKey root;
        std::string path;  // without a trailing "\"
        bool withSubkeys;
    };
    std::vector<Place> places_;
    std::vector<KeyPlace> keys_;
};

}  // namespace install
