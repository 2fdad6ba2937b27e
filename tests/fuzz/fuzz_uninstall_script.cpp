// The uninstall script reader and executor over arbitrary bytes, both modes, with a stand-in for
// the deletions: nothing is removed. Besides memory errors it catches any deletion asked for
// outside the places the scope allows, or with a part that climbs out of them.
#include <strings.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "install/uninstall_script.h"

namespace {

const std::string kInstall = "/qvn-fuzz/inst/";
const std::string kPrograms = "/qvn-fuzz/Programs/";
const std::string kKey = "Software\\Brantoval\\QVN File Signer";

bool climbs(const std::string& path) {
    return path.find("/../") != std::string::npos || path.find("/./") != std::string::npos ||
           path.find("//") != std::string::npos;
}

class RecordingActions : public install::ScriptActions {
  public:
    void deleteFile(const std::string& path) override { checkPath(path); }
    void removeFolder(const std::string& path) override { checkPath(path); }
    void deleteKey(platform::RootKey root, const std::string& keyPath) override {
        if (root != platform::RootKey::CurrentUser) std::abort();
        if (keyPath.size() < kKey.size() || keyPath.find("\\\\") != std::string::npos ||
            strncasecmp(keyPath.c_str(), kKey.c_str(), kKey.size()) != 0) {
            std::abort();
        }
    }

  private:
    static void checkPath(const std::string& entry) {
        // A trailing separator names the same place (and fails on a file).
        std::string path = entry;
        if (!path.empty() && path.back() == '/') path.pop_back();
        bool inside = (path.rfind(kInstall, 0) == 0 && path.size() > kInstall.size()) ||
                      path == kPrograms + "QVN" || path == kPrograms + "QVN/ReadMe.lnk";
        if (!inside || climbs(path)) std::abort();
    }
};

std::string scriptPath() {
    static const std::string path = [] {
        std::string pattern = "/tmp/qvn-fuzz-script-XXXXXX";
        int fd = mkstemp(pattern.data());
        if (fd < 0) std::abort();
        close(fd);
        return pattern;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(scriptPath().c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);

    install::ScriptScope scope;
    scope.allowTree(kInstall);
    scope.allowNames(kPrograms, {"QVN/", "QVN/ReadMe.lnk"});
    scope.allowKey(platform::RootKey::CurrentUser, kKey, true);
    install::UninstallScript script = install::UninstallScript::openForReading(scriptPath());
    std::string first;
    script.readLine(first);
    for (int mode : {install::kProgramEntries, install::kUserEntries}) {
        RecordingActions actions;
        install::RunUninstallScript(script, mode, scope, actions);
    }
    return 0;
}
