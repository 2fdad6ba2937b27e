// The console signer's copy of the input: the bytes are written to the working copy and digested
// on the way, so that a long file is read only once.
#pragma once

#include <string>

#include "trailer/file_digest.h"

// Copies from into to, which exists (empty) and is written from its start. Returns false when
// either file cannot be opened or a read or write fails. With unprotectedText, also counts the
// bytes a text-mode signature would not protect (on the copying thread, off the digest's path).
bool copyWithDigest(const std::string& from, const std::string& to, DigestPrefix& prefix,
                    int64_t* unprotectedText = nullptr);
