/*
 * Stores a new signature as a private key file and a public text file, both named after the ID
 * computed from the modulus and the validity dates. The private file comes first: it is written
 * under a temporary name, moved to its own name and read back with the same cipher key. Only then
 * does it become the current signature, and the public file and the summary follow. Opening and
 * writing loop until they succeed or the user cancels, while a failed read-back ends the step at
 * once.
 */
#include "signer/new_signature_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "keystore/signature_id.h"
#include "platform/time_text.h"
#include "platform/files.h"
#include "platform/local_time.h"

namespace {

const char* const kRemovableMedium =
    "\nIf the signature file is on a floppy disk or other removable medium, "
    "please make sure that it is properly inserted into the correct drive and is write-enabled. "
    "You may click the \"Retry\" button to try again or click the \"Cancel\" button to abort.";

// A file failure of the store step; true when the user chose Retry.
bool retry(ui::Ui& ui, const std::string& text, const std::string& path, const char* title) {
    return ui.showMessage(ui::message(text + path + kRemovableMedium, title, ui::Icon::Warning,
                                      ui::Buttons::RetryCancel)) == ui::Answer::Retry;
}

// The same pattern in local time; UTC when the moment has no local form here.
std::string localText(int32_t seconds) {
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    platform::LocalTime t;
    // A negative time goes straight to UTC without a conversion attempt, and t is read only after
    // a successful one.
    if (seconds < 0 || !platform::localTimeFromFileTime(platform::fileTimeFromUnix(seconds), t))
        return utcText(seconds, "");
    char text[64];
    // Months count from 1 and the table from 0, so month 3 takes kMonths[2]: "Mar 05, 2024
    // 07:08:09".
    std::snprintf(text, sizeof text, "%s %02d, %d %02d:%02d:%02d", kMonths[t.month - 1], t.day,
                  t.year, t.hour, t.minute, t.second);
    return text;
}

// Compares the primes, the modulus and the validity dates. The sizeof lengths rely on the members
// being arrays; for a pointer they would cover only the pointer's size.
bool sameKey(const SignatureKey& a, const SignatureKey& b) {
    return std::memcmp(a.primeP, b.primeP, sizeof a.primeP) == 0 &&
           std::memcmp(a.primeQ, b.primeQ, sizeof a.primeQ) == 0 &&
           std::memcmp(a.modulus, b.modulus, sizeof a.modulus) == 0 && a.validFrom == b.validFrom &&
           a.validTo == b.validTo;
}

// The private key file goes in under a name no listing reads and takes its own name only when
// complete, so a failed write never leaves a damaged key file behind.
bool writePrivateFile(ui::Ui& ui, const SignatureKey& key, const uint8_t cipherKey[8],
                      const std::string& path, const std::string& partPath) {
    for (;;) {
        // Each pass opens with "wb", which empties the file, so a retry starts from nothing. The
        // messages name the final path, not the temporary one.
        FILE* file = std::fopen(partPath.c_str(), "wb");
        if (file == nullptr) {
            if (retry(ui, "ERROR - Cannot open private signature file for output!\n", path,
                      "Error Opening Signature File"))
                continue;
            return false;
        }
        int rc = writePrivateKeyFile(key, cipherKey, file);
        // Buffered bytes may reach the disk only in fclose, so its result counts as part of the
        // write. The file is also closed before it is moved or deleted.
        bool closed = std::fclose(file) == 0;
        if (rc == kKeyFileOk && closed && platform::moveFileReplacing(partPath, path)) return true;
        // Reached when the write, the close or the move failed. The partial file goes before the
        // question, so Cancel needs no further cleanup.
        platform::deleteFile(partPath);
        if (!retry(ui, "Error writing private signature file:\n", path,
                   "Error Writing Signature File"))
            return false;
    }
}

// Opens the stored file afresh and decrypts it, which checks the bytes on disk and the cipher key
// together. The second copy of the key is wiped whether or not it matched.
bool readsBack(const SignatureKey& key, const uint8_t cipherKey[8], const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    SignatureKey again{};
    bool ok = readPrivateKeyFile(again, cipherKey, file) == kKeyFileOk && sameKey(again, key);
    std::fclose(file);
    wipeSignatureKey(again);
    return ok;
}

bool writePublicFile(ui::Ui& ui, const SignatureKey& key, const std::string& path) {
    const int32_t validity[2] = {key.validFrom, key.validTo};
    for (;;) {
        // The writer makes the CR LF line ends itself.
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            if (retry(ui, "ERROR - Cannot open public signature file for output!\n", path,
                      "Error Opening Signature File"))
                continue;
            return false;
        }
        int rc = writePublicSignatureFile(file, key.modulus, validity);
        bool closed = std::fclose(file) == 0;
        // As with the private file, both the writer's result and the close must succeed.
        if (rc == 0 && closed) return true;
        if (!retry(ui, "Error writing public signature file:\n", path,
                   "Error Opening Signature File"))
            return false;
    }
}

}  // namespace

bool writeNewSignatureFiles(ui::Ui& ui, AppSettings& settings, const SignatureKey& key,
                            const uint8_t cipherKey[8], GenerationSummary& summary) {
    char id[kSignatureIdLength + 1];
    // The same pair of dates goes into the ID here and into the public file, so the two agree.
    const int32_t validity[2] = {key.validFrom, key.validTo};
    signatureIdOf(key.modulus, validity, id);
    const std::string folder = settings.SigFolder;
    // The names are joined without a separator, so SigFolder must already end in one.
    const std::string privatePath = folder + id + ".key";
    const std::string publicPath = folder + id + ".txt";

    if (!writePrivateFile(ui, key, cipherKey, privatePath, folder + id + ".new")) return false;
    if (!readsBack(key, cipherKey, privatePath)) {
        // A key file that does not give back the key is of no use to anyone.
        platform::deleteFile(privatePath);
        ui.showMessage(
            ui::message("ERROR - Cannot read back the saved private signature data!", ""));
        return false;
    }
    // Set between the read-back and the public file. If the public file then fails, the function
    // returns false, but the setting keeps pointing at the stored key.
    settings.DefZIPKeyFile = privatePath;
    if (!writePublicFile(ui, key, publicPath)) return false;

    // Filled only after both files are written; on an earlier return the caller's summary is
    // unchanged.
    summary.summaryText =
        std::string(" A new digital signature is generated:") + "\n ID = " + id +
        "\n Valid:   " + utcText(key.validFrom, "  -  ") + utcText(key.validTo, "") + " GMT" +
        "\n (Local: " + localText(key.validFrom) + "  -  " + localText(key.validTo) + ")" +
        "\nThe signature is stored in folder:\n" + folder;
    summary.privateFileName = std::string(id) + ".key";
    summary.publicFileName = std::string(id) + ".txt";
    return true;
}
