// The settings store of native builds: one per-user text file in registry-export form (REGEDIT4).
// Every change rereads the file and rewrites it whole through a temporary file and a rename,
// under an exclusive lock on a companion lock file, so concurrent programs never lose a value.
#include "platform/settings.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <strings.h>

namespace platform {

namespace {

// One value line of the file. Raw holds each form that is neither quoted text nor a dword, so a
// rewrite gives it back as it was found.
struct Value {
    std::string name;
    enum Kind { Text, Number, Raw } kind = Text;
    std::string text;  // Text: the value; Raw: everything after '=' as found in the file
    int32_t number = 0;
};

struct Section {
    std::string path;  // "HKEY_CURRENT_USER\Software\..."
    // May be empty: a key without values still exists through its section line.
    std::vector<Value> values;
};

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// A key path below another, compared without regard to case.
bool isBelow(const std::string& path, const std::string& ancestor) {
    // The backslash test keeps "Software\AppX" from counting as below "Software\App".
    return path.size() > ancestor.size() && path[ancestor.size()] == '\\' &&
           strncasecmp(path.c_str(), ancestor.c_str(), ancestor.size()) == 0;
}

// The first variable that is set and not empty wins. The environment is read on each call, but an
// open SettingsKey keeps the path it was opened with.
std::string storePath() {
    if (const char* p = std::getenv("QVN_SETTINGS_FILE"); p && *p) return std::string(p);
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
        return std::string(x) + "/quorvane/settings.reg";
    }
    if (const char* h = std::getenv("HOME"); h && *h) {
        return std::string(h) + "/.config/quorvane/settings.reg";
    }
    return std::string("./quorvane/settings.reg");
}

void makeParentFolders(const std::string& file) {
    // Starts at 1 to skip the root slash: "/a/b/f" makes "/a" and "/a/b". Failures are ignored
    // because the upper levels usually exist; a real one shows when a file is opened there.
    for (size_t i = 1; i < file.size(); ++i) {
        if (file[i] == '/') ::mkdir(file.substr(0, i).c_str(), 0700);
    }
}

std::string unquote(const std::string& s, size_t& pos) {
    // s[pos] is the opening quote; returns the text and leaves pos after the closing quote.
    std::string out;
    for (++pos; pos < s.size() && s[pos] != '"'; ++pos) {
        if (s[pos] == '\\' && pos + 1 < s.size()) {
            ++pos;
            // Escapes are taken in pairs from the left, so in C:\\new the two backslashes become
            // one and the n stays a letter.
            out += s[pos] == 'n' ? '\n' : s[pos] == 'r' ? '\r' : s[pos];
        } else {
            out += s[pos];
        }
    }
    // With no closing quote pos ends at the line's length, and parse then refuses the name for
    // want of an '='.
    if (pos < s.size()) ++pos;
    return out;
}

// Line ends inside a value are written as \n and \r, so every value stays on its own line.
std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            // Backslashes and quotes get a backslash in front, which unquote takes off again.
            if (c == '\\' || c == '"') out += '\\';
            out += c;
        }
    }
    return out + '"';
}

// False when the text is no registry export: another header, a line that is neither a key, a
// value, a comment nor the continuation of a value, a value before the first key.
bool parse(std::istream& in, std::vector<Section>& sections) {
    // Sections are filled in as lines are read, so a false result can leave some behind;
    // loadChecked clears them.
    std::string line;
    bool header = false;
    bool continued = false;  // the previous line was a raw value ending in a backslash
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (continued) {
            // Joined with the line end that render writes, so a long raw value goes back as the
            // same lines. The flag is only set after a value was stored, so back() is valid.
            sections.back().values.back().text += "\r\n" + line;
            continued = !line.empty() && line.back() == '\\';
            continue;
        }
        if (line.empty()) continue;
        if (!header) {
            if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a byte-order mark
            // Both headers are accepted on reading; render writes the first.
            if (line != "REGEDIT4" && line != "Windows Registry Editor Version 5.00") return false;
            header = true;
            continue;
        }
        if (line.front() == ';') continue;
        if (line.front() == '[') {
            // Three characters are the least for a named key, so "[]" is refused.
            if (line.back() != ']' || line.size() < 3) return false;
            sections.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        if (sections.empty() || line.front() != '"') return false;
        size_t pos = 0;
        Value v;
        v.name = unquote(line, pos);
        if (pos >= line.size() || line[pos] != '=') return false;
        std::string rest = line.substr(pos + 1);
        if (!rest.empty() && rest.front() == '"') {
            size_t p = 0;
            v.kind = Value::Text;
            v.text = unquote(rest, p);
        } else if (rest.rfind("dword:", 0) == 0 && rest.size() == 14) {
            // "dword:" and eight digits make 14 characters; any other length falls through to Raw.
            v.kind = Value::Number;
            // Eight hex digits fit 32 bits, and the cast brings negative numbers back: ffffffff
            // becomes -1.
            v.number = static_cast<int32_t>(std::strtoul(rest.c_str() + 6, nullptr, 16));
        } else {
            v.kind = Value::Raw;
            v.text = rest;
            continued = !rest.empty() && rest.back() == '\\';
        }
        sections.back().values.push_back(v);
    }
    // An empty file holds nothing that could be lost.
    return (header || sections.empty()) && !in.bad();
}

// Sections and values keep their order. Comment and blank lines are not carried over, because
// parse does not store them.
std::string render(const std::vector<Section>& sections) {
    std::ostringstream out;
    out << "REGEDIT4\r\n";
    for (const Section& s : sections) {
        out << "\r\n[" << s.path << "]\r\n";
        for (const Value& v : s.values) {
            out << quote(v.name) << '=';
            if (v.kind == Value::Text) {
                out << quote(v.text);
            } else if (v.kind == Value::Number) {
                char hex[16];
                // Always eight digits, as parse demands: 5 is written as 00000005 and -1 as
                // ffffffff.
                std::snprintf(hex, sizeof hex, "dword:%08x", static_cast<uint32_t>(v.number));
                out << hex;
            } else {
                out << v.text;
            }
            out << "\r\n";
        }
    }
    return out.str();
}

// Set while this process holds a SettingsLock, which the store's own locks then stand in for.
bool heldBySettingsLock = false;

// Locks a companion file rather than the store, because save puts a new file under the store's
// name and a lock on the old one would not hold out a program opening the new one.
class StoreLock {
  public:
    StoreLock(const std::string& file, bool exclusive) {
        // A second lock of the same file would wait for the one this process holds.
        if (heldBySettingsLock) return;
        makeParentFolders(file);
        fd_ = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Waits until the lock is free. Readers share it; a writer has it alone.
        if (fd_ >= 0) flock(fd_, exclusive ? LOCK_EX : LOCK_SH);
    }
    ~StoreLock() {
        // Closing the descriptor releases the lock.
        if (fd_ >= 0) ::close(fd_);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

  private:
    int fd_ = -1;
};

// Missing lets a writer start a new store. Unreadable must stop it, since a save would replace
// content that could not be understood.
enum class Loaded { Missing, Read, Unreadable };

Loaded loadChecked(const std::string& file, std::vector<Section>& sections) {
    sections.clear();
    struct stat st {};
    // Only ENOENT counts as missing. After any other failure st is still zero, so the regular-file
    // test below reports Unreadable.
    if (stat(file.c_str(), &st) != 0 && errno == ENOENT) return Loaded::Missing;
    std::ifstream in(file, std::ios::binary);
    if (!in || !S_ISREG(st.st_mode) || !parse(in, sections)) {
        sections.clear();
        return Loaded::Unreadable;
    }
    return Loaded::Read;
}

// For readers, a missing and an unreadable store both look empty. Code that saves must use
// loadChecked to tell them apart.
std::vector<Section> load(const std::string& file) {
    std::vector<Section> sections;
    loadChecked(file, sections);
    return sections;
}

// Call with the exclusive lock held and the complete list of sections, as the old content is
// replaced entirely.
bool save(const std::string& file, const std::vector<Section>& sections) {
    // Beside the store, so the rename stays within one file system and readers find either the old
    // or the new content.
    std::string temp = file + ".tmp." + std::to_string(getpid());
    std::string text = render(sections);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A short write counts as a failure, and the temporary file is then dropped with the store
    // untouched.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The data reaches the disk before the rename, so a crash cannot leave the store's name on an
    // unfinished file. The call stands before "&& ok" so that it runs even after a failure; the
    // same order makes sure close is reached.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// The pointer is good only until the vector grows or shrinks.
Section* findSection(std::vector<Section>& sections, const std::string& path) {
    for (Section& s : sections) {
        if (sameName(s.path, path)) return &s;
    }
    return nullptr;
}

// A key also exists when only something below it is listed: [HKEY_CURRENT_USER\A\B] makes
// HKEY_CURRENT_USER\A exist.
bool keyExists(const std::vector<Section>& sections, const std::string& path) {
    for (const Section& s : sections) {
        if (sameName(s.path, path) || isBelow(s.path, path)) return true;
    }
    return false;
}

// Backslashes at both ends are dropped, so "\Software\App\" and "Software\App" name one key. An
// empty path gives the root itself.
std::string fullKeyPath(RootKey root, const std::string& path) {
    std::string p = path;
    while (!p.empty() && p.back() == '\\') p.pop_back();
    while (!p.empty() && p.front() == '\\') p.erase(0, 1);
    return p.empty() ? std::string(rootKeyName(root)) : std::string(rootKeyName(root)) + '\\' + p;
}

}  // namespace

// Holds only where the key is, not what is in it. Each read loads the file again and so sees what
// other programs have saved.
struct SettingsKey::Impl {
    std::string file;
    std::string path;

    // The result points into sections, which must outlive it. The search goes on past a matching
    // section without the value, as a file may list a key twice.
    const Value* find(const std::vector<Section>& sections, const std::string& name) const {
        for (const Section& s : sections) {
            if (!sameName(s.path, path)) continue;
            for (const Value& v : s.values) {
                if (sameName(v.name, name)) return &v;
            }
        }
        return nullptr;
    }

    template <typename Change>
    bool modify(Change change) {
        // One exclusive lock spans load, change and save, so no other program's change can slip in
        // between and be lost.
        StoreLock lock(file, true);
        std::vector<Section> sections;
        if (loadChecked(file, sections) == Loaded::Unreadable) return false;
        Section* s = findSection(sections, path);
        // A key may exist only through its subkeys, or have been deleted since it was opened; it
        // gets a section of its own here.
        if (s == nullptr) {
            sections.push_back({path, {}});
            // Taken after push_back, which may move the sections in memory.
            s = &sections.back();
        }
        change(*s);
        return save(file, sections);
    }

    bool set(const std::string& name, const Value& value) {
        return modify([&](Section& s) {
            for (Value& v : s.values) {
                if (sameName(v.name, name)) {
                    // The stored spelling survives: writing "width" over "Width" changes value and
                    // kind but keeps "Width".
                    std::string keep = v.name;
                    v = value;
                    v.name = keep;
                    return;
                }
            }
            s.values.push_back(value);
        });
    }
};

// Defined here, where Impl is complete, because destroying the unique_ptr needs the full type.
SettingsKey::SettingsKey() = default;
SettingsKey::~SettingsKey() = default;
SettingsKey::SettingsKey(SettingsKey&&) noexcept = default;
SettingsKey& SettingsKey::operator=(SettingsKey&&) noexcept = default;

// Creates no key: when there is none, or the store is unreadable, the returned object is not open.
SettingsKey SettingsKey::open(RootKey root, const std::string& path) {
    SettingsKey key;
    std::string file = storePath();
    std::string full = fullKeyPath(root, path);
    StoreLock lock(file, false);
    if (keyExists(load(file), full)) key.impl_ = std::make_unique<Impl>(Impl{file, full});
    return key;
}

SettingsKey SettingsKey::create(RootKey root, const std::string& path) {
    SettingsKey key;
    std::string file = storePath();
    std::string full = fullKeyPath(root, path);
    // Exclusive from the start, so two programs cannot both find the key absent and overwrite each
    // other's store.
    StoreLock lock(file, true);
    std::vector<Section> sections;
    if (loadChecked(file, sections) == Loaded::Unreadable) return key;
    // An existing key is opened without rewriting the file.
    if (!keyExists(sections, full)) {
        sections.push_back({full, {}});
        if (!save(file, sections)) return key;
    }
    key.impl_ = std::make_unique<Impl>(Impl{file, full});
    return key;
}

bool SettingsKey::isOpen() const { return impl_ != nullptr; }

bool SettingsKey::readText(const std::string& name, std::string& value, size_t maxBytes) const {
    if (!impl_) return false;
    StoreLock lock(impl_->file, false);
    std::vector<Section> sections = load(impl_->file);
    const Value* v = impl_->find(sections, name);
    // The limit counts bytes and is inclusive. On false, value keeps what the caller had in it.
    if (v == nullptr || v->kind != Value::Text || v->text.size() > maxBytes) return false;
    value = v->text;
    return true;
}

bool SettingsKey::readNumber(const std::string& name, int32_t& value) const {
    if (!impl_) return false;
    StoreLock lock(impl_->file, false);
    std::vector<Section> sections = load(impl_->file);
    const Value* v = impl_->find(sections, name);
    // The kind must match; text that looks like a number is not converted.
    if (v == nullptr || v->kind != Value::Number) return false;
    value = v->number;
    return true;
}

bool SettingsKey::writeText(const std::string& name, const std::string& value) {
    if (!impl_) return false;
    Value v;
    v.name = name;
    v.kind = Value::Text;
    v.text = value;
    return impl_->set(name, v);
}

bool SettingsKey::writeNumber(const std::string& name, int32_t value) {
    if (!impl_) return false;
    Value v;
    v.name = name;
    v.kind = Value::Number;
    v.number = value;
    return impl_->set(name, v);
}

bool SettingsKey::deleteValue(const std::string& name) {
    if (!impl_) return false;
    bool found = false;
    bool saved = impl_->modify([&](Section& s) {
        for (auto it = s.values.begin(); it != s.values.end(); ++it) {
            if (sameName(it->name, name)) {
                s.values.erase(it);
                found = true;
                return;
            }
        }
    });
    // True only when the value was there and the file without it was saved.
    return saved && found;
}

// Gives direct children only, each once. For HKEY_CURRENT_USER\A, the sections A\B, A\B\C and A\b
// below that root yield just "B", in the spelling met first.
std::vector<std::string> SettingsKey::subkeyNames() const {
    std::vector<std::string> names;
    if (!impl_) return names;
    StoreLock lock(impl_->file, false);
    for (const Section& s : load(impl_->file)) {
        if (!isBelow(s.path, impl_->path)) continue;
        std::string rest = s.path.substr(impl_->path.size() + 1);
        // Without a further backslash find gives npos, and substr keeps the whole rest.
        rest = rest.substr(0, rest.find('\\'));
        bool seen = false;
        for (const std::string& n : names) seen = seen || sameName(n, rest);
        if (!seen) names.push_back(rest);
    }
    return names;
}

bool deleteSettingsKey(RootKey root, const std::string& path) {
    std::string file = storePath();
    std::string full = fullKeyPath(root, path);
    // A root key cannot be deleted.
    if (full == rootKeyName(root)) return false;
    StoreLock lock(file, true);
    std::vector<Section> sections;
    if (loadChecked(file, sections) == Loaded::Unreadable) return false;
    bool found = false;
    for (const Section& s : sections) {
        if (isBelow(s.path, full)) return false;  // still has subkeys
        found = found || sameName(s.path, full);
    }
    if (!found) return false;
    // Removes each section of that name, so a key listed twice does not survive.
    std::erase_if(sections, [&](const Section& s) { return sameName(s.path, full); });
    // The parent stays a key, as it would in the registry.
    std::string parent = full.substr(0, full.rfind('\\'));
    // Deleting the only section HKEY_CURRENT_USER\A\B adds an empty one for HKEY_CURRENT_USER\A. A
    // parent without a backslash is a root and needs none.
    if (parent.find('\\') != std::string::npos && !keyExists(sections, parent)) {
        sections.push_back({parent, {}});
    }
    return save(file, sections);
}

struct SettingsLock::Impl {
    int fd = -1;
};

// Keeps other programs out across several calls. Hold only one per process: a second would wait
// for the first one's lock and never get it.
SettingsLock::SettingsLock() : impl_(std::make_unique<Impl>()) {
    std::string file = storePath();
    makeParentFolders(file);
    impl_->fd = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The flag is set only once the lock is really held; otherwise each StoreLock goes on taking
    // its own.
    if (impl_->fd >= 0 && flock(impl_->fd, LOCK_EX) == 0) heldBySettingsLock = true;
}

SettingsLock::~SettingsLock() {
    if (impl_->fd >= 0) ::close(impl_->fd);
    heldBySettingsLock = false;
}

// Returns the store's path when it exists but cannot be read as an export, and "" when it is
// readable or missing.
std::string unreadableSettingsStore() {
    std::string file = storePath();
    StoreLock lock(file, false);
    std::vector<Section> sections;
    return loadChecked(file, sections) == Loaded::Unreadable ? file : std::string();
}

}  // namespace platform
