// The installer's reader for its payload "data.sz": a ZIP archive of stored and deflated members,
// possibly behind other data. Each member is written below the install folder with its time,
// checked against its CRC-32 and listed in the uninstall script, so that a rollback removes even a
// member that failed halfway. Every name is checked, and every folder made, before the first file
// is written; the files are then written on every processor the process may use, and reported (the
// window, the script, the messages) in directory order, as if written one by one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "install/payload_file.h"
#include "install/zip_layout.h"
#include "install/uninstall_script.h"
#include "ui/ui.h"

namespace install {

// Results of ExtractPayload, ExtractMember and MakeFolders.
inline constexpr int kExtractOk = 0;
inline constexpr int kUnknownMethod = 1;   // a method other than stored or deflated
inline constexpr int kExtractFailed = 2;   // unreadable payload or header, bad data, CRC, I/O
inline constexpr int kOutOfMemory = 6;     // while decoding
inline constexpr int kFolderNotMade = 53;  // a folder along a path cannot be created

inline constexpr char kPayloadName[] = "data.sz";
// The modeless window shown while the payload is unpacked.
inline constexpr char kUnzipWindowName[] = "Unzipping....";
// Range of the progress bar.
inline constexpr int kProgressRange = 128;
// The longest member name; a longer one (or one with a NUL) is refused as "Invalid File Name!",
// since cut names could collapse into one.
inline constexpr size_t kMaxMemberName = 260;

// The "Unzipping...." window: a title, a first line naming the payload, a second line for the
// member (setText) and the progress bar (setRange, setPosition).
class UnzipWindow : public ui::Progress {
  public:
    // Shows the window; the member line starts empty.
    virtual void open(const std::string& title, const std::string& firstLine) = 0;
    virtual void close() = 0;
};

// A member's local header, with the CRC-32 and compressed size of its central header when the
// local one defers them (flag bit 3).
struct MemberHeader {
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t modTime = 0;  // MS-DOS format, local time
    uint16_t modDate = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
};

inline constexpr uint16_t kFlagSizesAfterData = zip_layout::kFlagSizesAfterData;
inline constexpr uint16_t kMethodStored = zip_layout::kMethodStored;
inline constexpr uint16_t kMethodDeflated = zip_layout::kMethodDeflated;

// What one extraction shares between its members: where messages go, the window and the amount
// processed for the progress bar.
class Extraction {
  public:
    Extraction(ui::Ui& ui, UnzipWindow* window, uint64_t payloadSize)
        : ui_(ui), window_(window), payloadSize_(payloadSize) {}

    ui::Ui& ui() { return ui_; }
    // Bytes read of a stored member count as they are.
    void addStoredBytes(uint64_t n);
    // Compressed bytes count in steps of 2,000, per member.
    void startDeflatedMember() { deflatedRead_ = deflatedCounted_ = 0; }
    void addDeflatedBytes(uint64_t n);
    uint64_t processed() const { return processed_; }

  private:
    void updateBar();

    ui::Ui& ui_;
    UnzipWindow* window_;
    uint64_t payloadSize_;
    uint64_t processed_ = 0;
    uint64_t deflatedRead_ = 0;
    uint64_t deflatedCounted_ = 0;
    int position_ = 0;
};

// Unpacks setupFolder + payloadName into installFolder (created when missing, then made the
// current folder). window may be null (no window); script may be null (nothing recorded).
// Returns kExtractOk, kUnknownMethod, kExtractFailed, kOutOfMemory or kFolderNotMade. Messages
// shown through ui: a folder not made, an unknown method, a CRC mismatch (also for a member longer
// or shorter than its declared size), a read error inside a member or entries sharing a member's
// bytes, a name leaving the install folder (also through a link already there) or too long; other
// failures (unreadable payload or header, damaged stream, a file that cannot be created or written,
// memory) show none. A refused name, a header that cannot be read and a folder not made end it
// before any file is written; a member that fails ends it with the members before it written and
// listed, the failed one listed, and none after it left behind.
int ExtractPayload(ui::Ui& ui, UnzipWindow* window, const std::string& setupFolder,
                   const std::string& payloadName, const std::string& installFolder,
                   UninstallScript* script);

// The files the extraction of the archive at archivePath (also behind other data) would write,
// as paths relative to the install folder (folder entries left out), in directory order. False
// when the archive or a header cannot be read.
bool ListPayloadFiles(const std::string& archivePath, std::vector<std::string>& names);

// Creates every folder along the first length characters of path: the text before each separator,
// from the fourth character on for a path that begins with a drive ("C:\"), else from the second.
// Shows the first folder that can neither be made nor exists, titled "Error Creating Directory",
// and returns kFolderNotMade; otherwise kExtractOk.
int MakeFolders(ui::Ui& ui, const std::string& path, size_t length);

// A member's name as the reader uses it: cut at 260 characters (and at a NUL), with both kinds of
// slash turned into the platform's separator.
std::string memberPath(const std::string& storedName);
// False for a name that would leave the install folder or names a device: an absolute path, a
// drive, a part of only dots and blanks (the forms Windows reads as "." or ".."), or a device
// name such as CON or aux.txt (the check the stubs make too).
bool staysInInstallFolder(const std::string& path);

}  // namespace install
