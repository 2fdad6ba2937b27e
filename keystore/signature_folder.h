// The signature folder's operations that need no user: making it exist, listing and checking its
// signatures, removing them and moving them to the revoked folder. The dialogs around them are
// the windowed signer's (signer/signature_folder_dialogs.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/path_utils.h"

enum class SignatureCheck { Valid, CannotOpen, Unreadable, Mismatch };

struct SignatureCheckResult {
    SignatureCheck outcome = SignatureCheck::CannotOpen;
    int32_t validity[2] = {0, 0};  // from the key file when valid
};

struct SignatureList {
    std::vector<std::string> entries;  // signature IDs in the folder's search order
    int preselected = -1;              // -1 only for an empty list
};

// The signature folder's "revoked" subfolder.
std::string revokedFolderOf(const std::string& signatureFolder);

// Makes the signature folder and its revoked folder exist (ensureFolderPath's result codes); the
// warning, when given, names a folder that cannot be made.
int makeSignatureFolder(const std::string& signatureFolder, const FolderWarning& warning = {});

// The "*.key" files of the folder with the entry to preselect: the last whose ID occurs in
// currentPath (0 when none does), or with an empty currentPath the newest by creation time.
SignatureList listSignatures(const std::string& signatureFolder, const std::string& currentPath);

SignatureCheckResult checkSignature(const std::string& signatureFolder, const std::string& id);

// Deletes the signature's ".txt" and ".key" files and, withCertificates, its ".cel" file.
void removeSignatureFiles(const std::string& signatureFolder, const std::string& id,
                          bool withCertificates);

enum class RevokeResult { Moved, FolderFailed, CopyFailed };

struct RevokeOutcome {
    RevokeResult result = RevokeResult::FolderFailed;
    std::string failedCopy;        // CopyFailed: the file that could not be copied
    std::string certificatesKept;  // the ".cel" file that could not be copied and stays behind
};

// Copies the signature's files into the revoked folder and deletes them from the signature folder
// once the ".key" and ".txt" copies succeeded; a ".cel" file goes along when it can. The warning,
// when given, names a revoked folder that cannot be made.
RevokeOutcome revokeSignatureFiles(const std::string& signatureFolder, const std::string& id,
                                   const FolderWarning& warning = {});
