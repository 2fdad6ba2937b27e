/*
 * Writes and reads the script through one C stream, and carries out its entries in passes.
 * UninstallScript owns the stream and tracks whether it last wrote, because C requires a flush or
 * a seek between writing and reading. RunUninstallScript rewinds for each of its three passes,
 * asks the ScriptScope about each matching entry, and hands it to ScriptActions either to be
 * removed or to be skipped. A read failure is remembered in the script, which stops the later
 * passes and decides the result.
 */
#include "install/uninstall_script.h"

#include <cstring>
#include <utility>

#include "platform/files.h"

namespace install {

UninstallScript::~UninstallScript() { close(); }

UninstallScript::UninstallScript(UninstallScript&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      readFailed_(other.readFailed_),
      writing_(other.writing_) {}

UninstallScript& UninstallScript::operator=(UninstallScript&& other) noexcept {
    // Moving a script onto itself would otherwise close the file and lose it.
    if (this != &other) {
        close();
        file_ = std::exchange(other.file_, nullptr);
        readFailed_ = other.readFailed_;
        writing_ = other.writing_;
    }
    return *this;
}

// Binary mode, since writeLine adds CR LF itself: in text mode Windows would make CR CR LF of it.
UninstallScript UninstallScript::create(const std::string& path) {
    return UninstallScript(std::fopen(path.c_str(), "w+b"));
}

UninstallScript UninstallScript::openForReading(const std::string& path) {
    return UninstallScript(std::fopen(path.c_str(), "rb"));
}

bool UninstallScript::writeLine(const std::string& text) {
    if (file_ == nullptr) return false;
    // A stream that was being read must be positioned before it is written; one that is being
    // written stands at its end already (and seeking would write out its buffer every line).
    if (!writing_ && std::fseek(file_, 0, SEEK_END) != 0) return false;
    writing_ = true;
    // True means the stream took the line, perhaps only into its buffer; a full disk may show only
    // in close().
    return std::fwrite(text.data(), 1, text.size(), file_) == text.size() &&
           std::fwrite("\r\n", 1, 2, file_) == 2;
}

bool UninstallScript::rewind() {
    if (file_ == nullptr || std::fseek(file_, 0, SEEK_SET) != 0) return false;
    writing_ = false;
    // Clears the stream's own error mark; readFailed_ stays as it was.
    std::clearerr(file_);
    return true;
}

bool UninstallScript::readLine(std::string& line) {
    if (file_ == nullptr) return false;
    // A stream that was being written must be positioned before it is read.
    if (writing_) {
        if (std::fflush(file_) != 0) return false;
        writing_ = false;
    }
    char buffer[kScriptLineLength + 1];
    // Takes up to 1,999 characters and a NUL: a line of 2,500 comes back as 1,999 and then 501.
    if (std::fgets(buffer, sizeof buffer, file_) == nullptr) {
        if (std::ferror(file_)) readFailed_ = true;
        return false;
    }
    line.assign(buffer, std::strcspn(buffer, "\r\n"));
    return true;
}

bool UninstallScript::close() {
    if (file_ == nullptr) return true;
    bool ok = std::fclose(file_) == 0;
    // The stream is gone even when fclose fails, so the pointer is cleared and a second close does
    // nothing.
    file_ = nullptr;
    return ok;
}

namespace {

constexpr size_t kPrefixLength = 5;

struct KeyPrefix {
    const char* program;
    const char* user;
    platform::RootKey root;
};

constexpr KeyPrefix kKeyPrefixes[] = {
    {"HKCR:", "UKCR:", platform::RootKey::ClassesRoot},
    {"HKCU:", "UKCU:", platform::RootKey::CurrentUser},
    {"HKLM:", "UKLM:", platform::RootKey::LocalMachine},
    {"HKUS:", "UKUS:", platform::RootKey::Users},
    {"HKCC:", "UKCC:", platform::RootKey::CurrentConfig},
    {"HKDD:", "UKDD:", platform::RootKey::DynData},
};

bool hasPrefix(const std::string& line, const char* prefix) {
    // Compares no more than the line holds, so a line shorter than the prefix simply does not
    // match; case counts.
    return line.compare(0, kPrefixLength, prefix) == 0;
}

// One pass over the whole script: calls handle(line) for every line; false on a read error.
template <typename Handle>
bool eachLine(UninstallScript& script, Handle handle) {
    if (script.readFailed() || !script.rewind()) return false;
    std::string line;
    while (script.readLine(line)) handle(line);
    // A read failing midway ends up here too; the next pass or the final check notices it through
    // readFailed().
    return true;
}

}  // namespace

void ScriptActions::deleteFile(const std::string& path) { platform::deleteFile(path); }

void ScriptActions::removeFolder(const std::string& path) { platform::removeFolder(path); }

void ScriptActions::deleteKey(platform::RootKey root, const std::string& keyPath) {
    DeleteRegistryKeyPath(root, keyPath);
}

int RunUninstallScript(UninstallScript& script, int mode, const ScriptScope& scope,
                       ScriptActions& actions) {
    if (mode != kProgramEntries && mode != kUserEntries) return kScriptDone;
    bool user = mode == kUserEntries;
    const char* filePrefix = user ? "UFil:" : "File:";
    const char* folderPrefix = user ? "UDir:" : "Dire:";

    bool ok = eachLine(script, [&](const std::string& line) {
        if (!hasPrefix(line, filePrefix)) return;
        std::string path = line.substr(kPrefixLength);
        if (scope.allowsPath(path)) {
            actions.deleteFile(path);
        } else {
            actions.skip(line);
        }
    });
    // Folders wait until the files have had their turn, and go in script order: a folder listed
    // before a subfolder that still exists is not empty yet and stays.
    ok = ok && eachLine(script, [&](const std::string& line) {
             if (!hasPrefix(line, folderPrefix)) return;
             std::string path = line.substr(kPrefixLength);
             if (scope.allowsPath(path)) {
                 actions.removeFolder(path);
             } else {
                 actions.skip(line);
             }
         });
    ok = ok && eachLine(script, [&](const std::string& line) {
             for (const KeyPrefix& k : kKeyPrefixes) {
                 if (!hasPrefix(line, user ? k.user : k.program)) continue;
                 std::string path = line.substr(kPrefixLength);
                 if (scope.allowsKey(k.root, path)) {
                     actions.deleteKey(k.root, path);
                 } else {
                     actions.skip(line);
                 }
                 // A line carries one prefix, so the remaining roots need no test.
                 break;
             }
         });
    // readFailed() is asked again because a failure in the last pass has no later pass to notice
    // it.
    return ok && !script.readFailed() ? kScriptDone : kScriptReadError;
}

int DeleteRegistryKeyPath(platform::RootKey root, const std::string& keyPath) {
    std::string path = keyPath.substr(0, kScriptLineLength);
    if (path.empty()) return kKeyPathEmpty;
    if (path.back() == '\\') path.pop_back();
    // Registry paths always use backslashes, whatever the file system does.
    size_t last = path.rfind('\\');
    // For "A\B\C" the parent "A\B" must open first; a single name has no parent to open and goes
    // on to the deletion.
    if (last != std::string::npos &&
        !platform::SettingsKey::open(root, path.substr(0, last)).isOpen()) {
        return kKeyPathNotOpened;
    }
    // An empty last name would name the key reached itself, never a key below it.
    if (path.empty() || last + 1 == path.size()) return kKeyNotDeleted;
    return platform::deleteSettingsKey(root, path) ? kKeyDeleted : kKeyNotDeleted;
}

}  // namespace install
