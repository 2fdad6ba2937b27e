/*
 * Manages the files that belong to a signature, all named by its ID: ".key", ".txt" and, where
 * there is one, ".cel". The IDs that listSignatures takes from the key file names are what the
 * checking, removing and revoking functions expect. Paths are built by plain concatenation, so
 * signatureFolder must already end with a path separator.
 */
#include "keystore/signature_folder.h"

#include <cstdio>

#include "keystore/key_file.h"
#include "keystore/signature_id.h"
#include "platform/files.h"
#include "platform/paths.h"

// The result ends with a separator too, so a file name can be appended to it directly.
std::string revokedFolderOf(const std::string& signatureFolder) {
    return signatureFolder + "revoked" + platform::pathSeparator();
}

int makeSignatureFolder(const std::string& signatureFolder, const FolderWarning& warning) {
    return ensureFolderPath(revokedFolderOf(signatureFolder), warning);
}

SignatureList listSignatures(const std::string& signatureFolder, const std::string& currentPath) {
    SignatureList list;
    std::vector<platform::FoundFile> found = platform::findFiles(signatureFolder, "*.key");
    uint64_t newest = 0;
    int newestIndex = -1;
    for (const platform::FoundFile& f : found) {
        if (f.isFolder) continue;
        std::string id = f.name.size() >= 4 ? f.name.substr(0, f.name.size() - 4) : std::string();
        // The index is taken before push_back, so it is the position the new ID is about to get.
        // With equal creation times the first file found stays the newest.
        if (newestIndex < 0 || f.creationTime > newest) {
            newest = f.creationTime;
            newestIndex = static_cast<int>(list.entries.size());
        }
        list.entries.push_back(id);
    }
    if (list.entries.empty()) return list;
    if (currentPath.empty()) {
        list.preselected = newestIndex;
        return list;
    }
    list.preselected = 0;
    for (size_t i = 0; i < list.entries.size(); ++i) {
        // There is no break, so a later match replaces an earlier one. An empty ID is skipped
        // because find would report it in every path.
        if (!list.entries[i].empty() && currentPath.find(list.entries[i]) != std::string::npos) {
            list.preselected = static_cast<int>(i);
        }
    }
    return list;
}

SignatureCheckResult checkSignature(const std::string& signatureFolder, const std::string& id) {
    SignatureCheckResult result;
    FILE* file = std::fopen((signatureFolder + id + ".key").c_str(), "rb");
    if (!file) return result;
    uint32_t modulus[kModulusWords];
    int rc = readPublicKeyPart(file, modulus, result.validity);
    std::fclose(file);
    if (rc != kKeyFileOk) {
        result.outcome = SignatureCheck::Unreadable;
        return result;
    }
    char computed[kSignatureIdLength + 1];
    signatureIdOf(modulus, result.validity, computed);
    // The ID is computed from the modulus and validity stored in the file, so a key file renamed
    // to another ID gives Mismatch.
    result.outcome = id == computed ? SignatureCheck::Valid : SignatureCheck::Mismatch;
    return result;
}

void removeSignatureFiles(const std::string& signatureFolder, const std::string& id,
                          bool withCertificates) {
    platform::deleteFile(signatureFolder + id + ".txt");
    platform::deleteFile(signatureFolder + id + ".key");
    if (withCertificates) platform::deleteFile(signatureFolder + id + ".cel");
}

RevokeOutcome revokeSignatureFiles(const std::string& signatureFolder, const std::string& id,
                                   const FolderWarning& warning) {
    RevokeOutcome outcome;
    std::string revoked = revokedFolderOf(signatureFolder);
    if (ensureFolderPath(revoked, warning) == kFolderFailed) return outcome;
    std::string from = signatureFolder + id;
    std::string to = revoked + id;
    // Both copies must succeed before anything is deleted. If the ".txt" copy fails, the signature
    // folder is still complete, and the ".key" copy already made stays in the revoked folder.
    for (const char* extension : {".key", ".txt"}) {
        if (!platform::copyFile(from + extension, to + extension, true)) {
            outcome.result = RevokeResult::CopyFailed;
            outcome.failedCopy = from + extension;
            return outcome;
        }
    }
    // A failed certificate copy does not stop the revocation; the file stays and its path is
    // reported in certificatesKept.
    if (platform::fileExists(from + ".cel")) {
        if (platform::copyFile(from + ".cel", to + ".cel", true)) {
            platform::deleteFile(from + ".cel");
        } else {
            outcome.certificatesKept = from + ".cel";
        }
    }
    platform::deleteFile(from + ".key");
    platform::deleteFile(from + ".txt");
    outcome.result = RevokeResult::Moved;
    return outcome;
}
