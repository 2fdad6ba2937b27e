/*
 * Adds a certificate to a signature's list by writing a complete new list to a temporary file and
 * moving it over the old one at the end. Existing entries are read in order and copied, dropped or
 * replaced, with the caller's questions deciding the doubtful cases. Until that move the old list
 * is only read, so an early return leaves it as it was and the destructor removes the temporary
 * file.
 */
#include "certs/certificate_list_update.h"

#include "certs/certificate_block.h"
#include "platform/path_utils.h"
#include "platform/time_text.h"
#include "platform/files.h"
#include "platform/system_info.h"

namespace {

// One run of the update: the open files and the temporary file, released on every path.
class ListUpdate {
  public:
    // Keeps a reference, so the files object must outlive this one.
    explicit ListUpdate(const CertificateListFiles& files) : files_(files) {}
    ~ListUpdate() { release(); }

    bool makeTemp(const std::string& folder) {
        tempPath_ = platform::makeTempFile(folder, "cer");
        if (tempPath_.empty()) return false;
        temp_ = files_.open(tempPath_, "wb");
        return temp_ != nullptr;
    }
    bool openList(const std::string& path) {
        list_ = files_.open(path, "rb");
        return list_ != nullptr;
    }
    bool write(const std::string& text) {
        // The write and replace hooks are optional and fall back to the real operations; open is
        // called without a test and must be set.
        int rc = files_.write ? files_.write(temp_, text) : writeCertificateBlock(temp_, text);
        return rc == 0;
    }
    FILE* list() { return list_; }

    // Closes both files and puts the temporary file in place of target.
    bool commit(const std::string& target) {
        // Both files are closed first, since Windows does not normally let an open file be
        // replaced.
        closeFiles();
        // Buffered output may fail only at fclose, so an unclean close must stop a truncated file
        // from replacing the list.
        if (!tempClosedCleanly_) return false;
        bool ok = files_.replace ? files_.replace(tempPath_, target)
                                 : platform::moveFileReplacing(tempPath_, target);
        // Once moved, the file is the list itself; clearing the path keeps release() from trying
        // to delete it.
        if (ok) tempPath_.clear();
        return ok;
    }
    bool tempClosedCleanly() const { return tempClosedCleanly_; }

  private:
    void closeFiles() {
        if (list_) std::fclose(list_);
        if (temp_) tempClosedCleanly_ = std::fclose(temp_) == 0;
        // Null pointers make a second call harmless: the destructor closes nothing twice and the
        // recorded close result stays.
        list_ = temp_ = nullptr;
    }
    void release() {
        closeFiles();
        if (!tempPath_.empty()) platform::deleteFile(tempPath_);
        tempPath_.clear();
    }

    const CertificateListFiles& files_;
    FILE* list_ = nullptr;
    FILE* temp_ = nullptr;
    std::string tempPath_;
    bool tempClosedCleanly_ = false;
};

}  // namespace

int addCertificateToList(const std::string& listPath, const std::string& certificateText,
                         CertificateListQuestions& questions) {
    return addCertificateToList(listPath, certificateText, questions, platform::nowSeconds());
}

int addCertificateToList(const std::string& listPath, const std::string& certificateText,
                         CertificateListQuestions& questions, int64_t now,
                         const CertificateListFiles& files) {
    NotaryCertificate newer;
    // Checked before any file is touched, and against the same moment as the entries below.
    if (!certificateUsable(parseCertificate(certificateText, newer, now))) {
        return kListNewCertificateInvalid;
    }
    // The temporary file lies beside the list, so the final rename stays on one volume.
    ListUpdate update(files);
    if (!update.makeTemp(folderOfPath(listPath))) return kListNoTempFile;

    if (!platform::fileExists(listPath)) {
        if (!update.write(certificateText)) return kListNewFileWriteFailed;
        if (!update.commit(listPath)) {
            // A clean close means the move failed; otherwise the last buffered text was not
            // written.
            return update.tempClosedCleanly() ? kListCannotOpenFile : kListNewFileWriteFailed;
        }
        return kListCertificateAdded;
    }
    if (!update.openList(listPath)) return kListCannotOpenFile;

    bool newerWritten = false;
    std::string block;
    for (;;) {
        int read = readCertificateBlock(update.list(), block);
        if (read == kBlockNoMore) break;
        // A read error, a cut-off block or an overlong one ends the update, because copying on
        // would lose the rest of the list.
        if (read != kBlockRead) return kListReadFailed;

        NotaryCertificate entry;
        if (!certificateUsable(parseCertificate(block, entry, now))) {
            InvalidEntryChoice choice = questions.invalidEntryFound();
            if (choice == InvalidEntryChoice::Cancel) return kListInvalidCancelled;
            // The block is written with CR LF line ends, and text standing between blocks in the
            // old list is not carried over.
            if (choice == InvalidEntryChoice::Keep && !update.write(block)) {
                return kListCopyWriteFailed;
            }
            // An invalid entry skips the identity checks below; if it was not kept, it is simply
            // left out.
            continue;
        }
        // A list belongs to one signature, so a single usable entry for another key ID abandons
        // the whole update.
        if (entry.keyId != newer.keyId) return kListOtherSignature;
        if (entry.notaryId != newer.notaryId) {
            if (!update.write(block)) return kListCopyWriteFailed;
            continue;
        }
        if (!questions.replaceCertificate(entry, newer)) return kListReplaceDeclined;
        // The new certificate takes the place of the first entry by its notary, and later ones are
        // dropped. With entries A, B, A and a new A, the result is new A, B, and the question is
        // asked twice.
        if (!newerWritten) {
            if (!update.write(certificateText)) return kListReplaceWriteFailed;
            newerWritten = true;
        }
    }
    // No entry came from this notary, so the certificate goes at the end.
    if (!newerWritten && !update.write(certificateText)) return kListAppendWriteFailed;
    if (!update.commit(listPath)) {
        return update.tempClosedCleanly() ? kListCannotReplaceFile : kListAppendWriteFailed;
    }
    return kListCertificateAdded;
}

std::string replaceCertificateQuestion(const NotaryCertificate& older,
                                       const NotaryCertificate& newer) {
    // Closes the parenthesis opened before "Serial No:", so both certificates read alike.
    auto dated = [](const char* lead, int32_t when) {
        return std::string(lead) + formatUtcTime(when) + ")\n";
    };
    return "Your signature: " + newer.keyId + "\n" + "is already notarized by the SAME notary:\n" +
           "  " + older.issuedBy + "\n" + "  (Signed by: " + older.notaryId + ".)\n" +
           "  (Serial No: " + std::to_string(older.serialNumber) +
           dated("   On date: ", older.issueDate) +
           "Do you want to replace the old certificate with the new one?:\n" +
           "  (Serial No: " + std::to_string(newer.serialNumber) +
           dated("   On date: ", newer.issueDate);
}

bool signatureExists(const std::string& folder, const std::string& id) {
    // Joined without a separator, so folder must end with one: "keys/" and "AB" give
    // "keys/AB.key".
    return platform::fileExists(folder + id + ".key");
}
