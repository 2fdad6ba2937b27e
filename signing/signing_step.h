// The one signing step of every signer, run once the file to be signed is prepared (a working
// copy, an archive, a self-extractor): the choice between the certificate list and the signer
// information, the key's validity at the time stamp, the signer information in a scratch file of
// its own, and the trailer. No messages: callers turn the outcome into their own.
#pragma once

#include <cstdint>
#include <string>

#include "certs/signer_information.h"
#include "crypto/signature_key.h"
#include "trailer/file_digest.h"
#include "trailer/trailer.h"

// The signer information that stands in for certificates when the signature is not notarized.
struct SignerStatement {
    std::string name;
    std::string otherInformation;
    SignerInformationForm form = SignerInformationForm::Windowed;
    // Where its block is written while the file is signed: a new file of its own, created
    // exclusively under the prefix, removed afterwards.
    std::string scratchFolder;
    std::string scratchPrefix;
};

// What every file signed in one go has in common.
struct SigningContext {
    const SignatureKey* key = nullptr;  // unlocked
    // The certificate list of a notarized signature; "" signs with the signer information.
    std::string certificateList;
    SignerStatement signer;
    // The certificate block's bytes (the list's contents or the signer information's block), when
    // they were taken once for many signings (holdCertificateBlock); "": each signing reads the
    // list, or writes the signer information to a scratch file of its own.
    std::string certificateBlock;
    uint32_t timeStamp = 0;  // seconds since 1970, UTC
    uint32_t serialNumber = 0;
    TrailerVariant variant = TrailerVariant::Windowed;
    DigestProgress progress;  // also where an abort is noticed
    SignatureHooks signatureHooks;
};

// How one file is signed: TRAILER_TEXT or TRAILER_EXECUTABLE (TRAILER_NOTARIZED follows from the
// context), and what the trailer records of a working copy.
struct SigningMode {
    uint32_t flags = 0;
    TrailerExtras extras;
};

enum class SigningOutcome {
    Signed,
    KeyNotValid,                  // the time stamp lies outside the key's validity: nothing written
    SignerInformationUnwritable,  // nothing written
    Aborted,                      // the file keeps a partial trailer
    Failed,                       // appendSignatureTrailer failed (trailerResult says how)
};

struct SigningResult {
    SigningOutcome outcome = SigningOutcome::Failed;
    int trailerResult = kTrailerWritten;
};

// Appends the signature trailer to the file at path.
SigningResult signPreparedFile(const SigningContext& context, const std::string& path,
                               const SigningMode& mode);

// Takes the certificate block into the context once, for a run that signs many files with it:
// the list read, or the signer information composed, so that no signing opens a file for it.
// False, with the context as it was, when the list cannot be read.
bool holdCertificateBlock(SigningContext& context);

// True when a signature made at time lies within the key's validity; a time stamp outside it
// makes a file that no verifier accepts.
bool keyValidAt(const SignatureKey& key, int64_t time);
// "The signature is not valid at this time. It is valid from <from> to <to>." in UTC.
std::string keyNotValidText(const SignatureKey& key);
