// The tables of the directory, the same for both databases, with the migrations that lead to the
// current version. Each step runs once, in order, recorded in schema_version.
#pragma once

#include <vector>

inline const std::vector<const char*>& entryMigrations() {
    static const std::vector<const char*> kSteps = {
        // 1: the entries, one row per signature ID.
        "CREATE TABLE entries ("
        " id TEXT PRIMARY KEY,"
        " state TEXT NOT NULL,"
        " newest_date BIGINT NOT NULL,"
        " valid_from BIGINT NOT NULL,"
        " valid_to BIGINT NOT NULL,"
        " name TEXT NOT NULL, address TEXT NOT NULL, web TEXT NOT NULL, signed_files TEXT NOT NULL,"
        " confirmed_at BIGINT NOT NULL, revoked_at BIGINT NOT NULL,"
        " last_digest TEXT NOT NULL,"
        " has_pending INTEGER NOT NULL,"
        " pending_name TEXT NOT NULL, pending_address TEXT NOT NULL, pending_web TEXT NOT NULL,"
        " pending_signed_files TEXT NOT NULL, contact_email TEXT NOT NULL,"
        " conf_first TEXT NOT NULL, conf_second TEXT NOT NULL, wrong_tries INTEGER NOT NULL,"
        " add_digest TEXT NOT NULL, mailed INTEGER NOT NULL)",
        // 2: the revocation list is read by state.
        "CREATE INDEX entries_state ON entries (state, revoked_at)",
        // 3 to 9: the notary's certificates, with one counter of serial numbers.
        "ALTER TABLE entries ADD COLUMN pending_request TEXT NOT NULL DEFAULT ''",
        "ALTER TABLE entries ADD COLUMN cert_state TEXT NOT NULL DEFAULT 'none'",
        "ALTER TABLE entries ADD COLUMN cert_request TEXT NOT NULL DEFAULT ''",
        "ALTER TABLE entries ADD COLUMN certificate TEXT NOT NULL DEFAULT ''",
        "ALTER TABLE entries ADD COLUMN cert_serial BIGINT NOT NULL DEFAULT 0",
        "ALTER TABLE entries ADD COLUMN cert_mailed INTEGER NOT NULL DEFAULT 0",
        "CREATE TABLE certificate_serials (last_serial BIGINT NOT NULL)",
        "INSERT INTO certificate_serials (last_serial) VALUES (0)",
    };
    return kSteps;
}

inline constexpr const char* kEntryColumns =
    "state, newest_date, valid_from, valid_to, name, address, web, signed_files, confirmed_at, "
    "revoked_at, last_digest, has_pending, pending_name, pending_address, pending_web, "
    "pending_signed_files, contact_email, conf_first, conf_second, wrong_tries, add_digest, "
    "mailed, "
    "pending_request, cert_state, cert_request, certificate, cert_serial, cert_mailed";
