// The uninstall script "deinst.lst": a text file of lines, the first "Name:" and the product's
// name, every further one a five-character prefix and an absolute path. The installer writes it
// and runs it to roll back; the uninstaller runs it to remove the product.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "install/script_scope.h"
#include "platform/settings.h"

namespace install {

inline constexpr char kUninstallScriptName[] = "deinst.lst";
// Longest line a reader takes at once; a longer line is read as several.
inline constexpr size_t kScriptLineLength = 1999;

// Modes of RunUninstallScript.
inline constexpr int kProgramEntries = 0;
inline constexpr int kUserEntries = 1;

// Results of RunUninstallScript.
inline constexpr int kScriptDone = 0;
inline constexpr int kScriptReadError = 1;

// Results of DeleteRegistryKeyPath.
inline constexpr int kKeyDeleted = 0;
inline constexpr int kKeyPathEmpty = -99;
inline constexpr int kKeyPathNotOpened = -101;
inline constexpr int kKeyNotDeleted = -102;

// An open script. Lines are written with CR LF, as a Windows text-mode writer ends them, on every
// platform, so a script reads the same wherever it was made.
class UninstallScript {
  public:
    UninstallScript() = default;
    ~UninstallScript();
    UninstallScript(UninstallScript&& other) noexcept;
    UninstallScript& operator=(UninstallScript&& other) noexcept;
    UninstallScript(const UninstallScript&) = delete;
    UninstallScript& operator=(const UninstallScript&) = delete;

    // Creates the script, replacing an existing one, open for writing and reading.
    static UninstallScript create(const std::string& path);
    // Opens an existing script for reading only.
    static UninstallScript openForReading(const std::string& path);

    bool isOpen() const { return file_ != nullptr; }
    // Appends text and a line end at the end of the script, wherever reading stopped.
    bool writeLine(const std::string& text);
    // Goes back to the first line. False when the script cannot be rewound.
    bool rewind();
    // The next line, at most kScriptLineLength characters, cut at its first CR or LF. False at the
    // end of the script or on a read error (readFailed() tells them apart).
    bool readLine(std::string& line);
    // True once any read has failed; rewinding does not clear it.
    bool readFailed() const { return readFailed_; }
    // Closes the script; false when buffered lines could not be written.
    bool close();

  private:
    explicit UninstallScript(FILE* file) : file_(file) {}

    FILE* file_ = nullptr;
    bool readFailed_ = false;
    bool writing_ = false;  // the last operation wrote: the stream stands at its end
};

// What the executor does with the entries it carries out: by default it removes them. Entries
// outside the scope are handed to skip instead, which keeps them in skipped.
class ScriptActions {
  public:
    virtual ~ScriptActions() = default;
    virtual void deleteFile(const std::string& path);
    // Removes the folder only when it is empty.
    virtual void removeFolder(const std::string& path);
    virtual void deleteKey(platform::RootKey root, const std::string& keyPath);
    virtual void skip(const std::string& line) { skipped.push_back(line); }

    std::vector<std::string> skipped;  // whole lines, in the order they were met
};

// Runs one class of entries of the script: kProgramEntries ("File:", "Dire:", "HK..:") or
// kUserEntries ("UFil:", "UDir:", "UK..:"); any other mode does nothing. Files go first, then
// folders (removed only when empty), then registry keys, each pass in script order. Only entries
// the scope allows are carried out; the others go to actions.skip. Single deletions that fail are
// skipped silently.
// Returns kScriptDone, or kScriptReadError when the script cannot be rewound or a read failed.
int RunUninstallScript(UninstallScript& script, int mode, const ScriptScope& scope,
                       ScriptActions& actions);

// Deletes the last key of keyPath ("A\B\C", a trailing "\" allowed) under root; only the last key,
// never its parents. Returns kKeyDeleted, kKeyPathEmpty, kKeyPathNotOpened when a key along the
// path cannot be opened, kKeyNotDeleted when the deletion fails (also for a key with subkeys).
int DeleteRegistryKeyPath(platform::RootKey root, const std::string& keyPath);

}  // namespace install
