// The directory's digital notary: the certificate for a confirmed entry's request, and its mail.
#pragma once

#include <cstdint>
#include <string>

#include "crypto/signature_key.h"
#include "idservice/entry_store.h"
#include "idservice/mail_message.h"

enum class IssueOutcome { Issued, Revoked, Expired, Unreadable, Unavailable };

// Issues the certificate for entry.certificateRequest at now, with a serial drawn from serials,
// and records it in the entry. Nothing changes unless it returns Issued.
IssueOutcome issueEntryCertificate(Entry& entry, const SignatureKey& notaryKey,
                                   const std::string& notaryName, int64_t now,
                                   const NextSerial& serials);

// The mail that carries an issued certificate to the request's certificate address; false when
// the request names no usable address.
bool certificateMail(const Entry& entry, const std::string& from, MailMessage& message);
