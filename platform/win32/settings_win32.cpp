/*
 * Keeps settings in the Windows registry. SettingsKey::open and SettingsKey::create return a key
 * object whose Impl owns the registry handle; without an Impl the key is not open, and its reads,
 * writes and deletions return false. Values are read only if they have the expected registry type.
 * SettingsLock is separate: the key methods do not take it, so a caller that needs several steps
 * to stay together holds one around them.
 */
#include "platform/settings.h"

#include <windows.h>

namespace platform {

namespace {

HKEY rootHandle(RootKey root) {
    switch (root) {
        case RootKey::ClassesRoot: return HKEY_CLASSES_ROOT;
        case RootKey::CurrentUser: return HKEY_CURRENT_USER;
        case RootKey::LocalMachine: return HKEY_LOCAL_MACHINE;
        case RootKey::Users: return HKEY_USERS;
        case RootKey::CurrentConfig: return HKEY_CURRENT_CONFIG;
        case RootKey::DynData: return HKEY_DYN_DATA;
    }
    return HKEY_CURRENT_USER;
}

// Empty parts are dropped, so "\A\\B\" gives "A" and "B".
std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

}  // namespace

struct SettingsKey::Impl {
    HKEY key = nullptr;
    // Closing here ties the handle to the SettingsKey that holds this Impl.
    ~Impl() {
        if (key) RegCloseKey(key);
    }
};

// Defaulted here, where Impl is complete, because destroying a std::unique_ptr needs the full
// type.
SettingsKey::SettingsKey() = default;
SettingsKey::~SettingsKey() = default;
SettingsKey::SettingsKey(SettingsKey&&) noexcept = default;
SettingsKey& SettingsKey::operator=(SettingsKey&&) noexcept = default;

// Opens the path one level at a time and creates nothing. An empty path gives a key that is not
// open, even though the root exists.
SettingsKey SettingsKey::open(RootKey root, const std::string& path) {
    SettingsKey result;
    HKEY current = rootHandle(root);
    // Tells handles opened here from the predefined root, which is not ours to close.
    bool owned = false;
    for (const std::string& part : components(path)) {
        HKEY next = nullptr;
        LONG rc = RegOpenKeyExA(current, part.c_str(), 0, KEY_READ | KEY_WRITE, &next);
        // Without write permission the level is opened for reading. isOpen is then true, but
        // writes to the key fail.
        if (rc != ERROR_SUCCESS) rc = RegOpenKeyExA(current, part.c_str(), 0, KEY_READ, &next);
        // The parent is released before the result is checked, so a failed open leaks nothing.
        if (owned) RegCloseKey(current);
        if (rc != ERROR_SUCCESS) return result;
        current = next;
        owned = true;
    }
    if (!owned) return result;
    result.impl_ = std::make_unique<Impl>();
    result.impl_->key = current;
    return result;
}

SettingsKey SettingsKey::create(RootKey root, const std::string& path) {
    SettingsKey result;
    HKEY key = nullptr;
    DWORD disposition = 0;
    // Creates missing levels along the way and opens the key if it exists. Unlike open, it does
    // not fall back to read-only access.
    if (RegCreateKeyExA(rootHandle(root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, &key, &disposition) != ERROR_SUCCESS) {
        return result;
    }
    result.impl_ = std::make_unique<Impl>();
    result.impl_->key = key;
    return result;
}

bool SettingsKey::isOpen() const { return impl_ != nullptr; }

bool SettingsKey::readText(const std::string& name, std::string& value, size_t maxBytes) const {
    if (!impl_) return false;
    DWORD type = 0;
    DWORD size = 0;
    // The first call only asks for type and size. The size includes the terminator, so a maxBytes
    // of 10 admits 11 stored bytes.
    if (RegQueryValueExA(impl_->key, name.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ || size > maxBytes + 1) {
        return false;
    }
    std::string buffer(size + 1, '\0');
    // If the value has grown since the size was asked, this call fails instead of returning part
    // of it.
    if (RegQueryValueExA(impl_->key, name.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return false;
    }
    buffer.resize(size);
    // Stored strings carry their terminator; a string stored without one is taken as it is.
    size_t end = buffer.find('\0');
    if (end != std::string::npos) buffer.resize(end);
    value = buffer;
    return true;
}

bool SettingsKey::readNumber(const std::string& name, int32_t& value) const {
    if (!impl_) return false;
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof data;
    if (RegQueryValueExA(impl_->key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data),
                         &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data) {
        return false;
    }
    // The registry holds the number unsigned: 0xFFFFFFFF is read back as -1, matching writeNumber.
    value = static_cast<int32_t>(data);
    return true;
}

// The length written includes the terminator, as REG_SZ expects.
bool SettingsKey::writeText(const std::string& name, const std::string& value) {
    if (!impl_) return false;
    return RegSetValueExA(impl_->key, name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

bool SettingsKey::writeNumber(const std::string& name, int32_t value) {
    if (!impl_) return false;
    DWORD data = static_cast<DWORD>(value);
    return RegSetValueExA(impl_->key, name.c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&data), sizeof data) == ERROR_SUCCESS;
}

bool SettingsKey::deleteValue(const std::string& name) {
    if (!impl_) return false;
    return RegDeleteValueA(impl_->key, name.c_str()) == ERROR_SUCCESS;
}

std::vector<std::string> SettingsKey::subkeyNames() const {
    std::vector<std::string> names;
    if (!impl_) return names;
    // Key names have at most 255 characters, so a name and its terminator fit.
    char buffer[256];
    for (DWORD i = 0;; ++i) {
        // The call overwrites size with the length of the name, so it must be reset for each key.
        DWORD size = sizeof buffer;
        if (RegEnumKeyExA(impl_->key, i, buffer, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(buffer, size);
    }
    return names;
}

struct SettingsLock::Impl {
    HANDLE mutex = nullptr;
};

// Waits without limit until no other holder has the mutex. A null mutex means that the lock is not
// held, and the destructor then does nothing.
SettingsLock::SettingsLock() : impl_(std::make_unique<Impl>()) {
    impl_->mutex = CreateMutexA(nullptr, FALSE, "QVN File Signer settings");
    if (impl_->mutex == nullptr) return;
    // An abandoned mutex (its holder ended without releasing it) is ours all the same.
    DWORD waited = WaitForSingleObject(impl_->mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(impl_->mutex);
        impl_->mutex = nullptr;
    }
}

SettingsLock::~SettingsLock() {
    if (impl_->mutex == nullptr) return;
    // Windows lets only the owning thread release a mutex, so the lock must be destroyed on the
    // thread that created it.
    ReleaseMutex(impl_->mutex);
    CloseHandle(impl_->mutex);
}

std::string unreadableSettingsStore() { return ""; }

bool deleteSettingsKey(RootKey root, const std::string& path) {
    // RegDeleteKey refuses a key that still has subkeys, so those have to be deleted first.
    return RegDeleteKeyA(rootHandle(root), path.c_str()) == ERROR_SUCCESS;
}

}  // namespace platform
