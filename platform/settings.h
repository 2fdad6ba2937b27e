// The settings store: the registry on Windows, a per-user file in registry-export form elsewhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class RootKey { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig, DynData };

// Name of a root key as a registry export writes it ("HKEY_CURRENT_USER").
const char* rootKeyName(RootKey root);

// An open key. Value names and key names compare without regard to case.
class SettingsKey {
  public:
    SettingsKey();
    ~SettingsKey();
    SettingsKey(SettingsKey&&) noexcept;
    SettingsKey& operator=(SettingsKey&&) noexcept;
    SettingsKey(const SettingsKey&) = delete;
    SettingsKey& operator=(const SettingsKey&) = delete;

    // Opens an existing key, walking the path one component at a time.
    static SettingsKey open(RootKey root, const std::string& path);
    // Opens the key, creating every missing level.
    static SettingsKey create(RootKey root, const std::string& path);

    bool isOpen() const;
    // A text value stored as a plain string, at most maxBytes long; other types count as absent.
    bool readText(const std::string& name, std::string& value, size_t maxBytes = 1023) const;
    // A 32-bit number; other types count as absent.
    bool readNumber(const std::string& name, int32_t& value) const;
    bool writeText(const std::string& name, const std::string& value);
    bool writeNumber(const std::string& name, int32_t value);
    bool deleteValue(const std::string& name);
    std::vector<std::string> subkeyNames() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// Holds the whole store for a read-modify-write that other programs must not interleave with (the
// serial number: read, used and advanced). Natively the store's lock file, on Windows a named
// mutex. The same process may use SettingsKey while holding it.
class SettingsLock {
  public:
    SettingsLock();
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// The store's file when it exists but cannot be read as a registry export; "" when the store is
// fine (the registry always is). Such a file is never written: every change is refused, so that
// none of its values is lost.
std::string unreadableSettingsStore();

// Deletes one key. Like the registry, refuses a key that still has subkeys.
bool deleteSettingsKey(RootKey root, const std::string& path);

}  // namespace platform
