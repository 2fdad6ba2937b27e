/*
 * Picks the database backend by the prefix of the URL.
 */
#include "idservice/entry_store.h"

std::unique_ptr<EntryStore> openEntryStore(const std::string& url, std::string& error) {
    // Drops the seven characters of the prefix: sqlite:/a.db opens /a.db.
    if (url.rfind("sqlite:", 0) == 0) return openSqliteStore(url.substr(7), error);
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        return openPostgresStore(url, error);
    }
    error = "the database URL must begin with sqlite: or postgresql://";
    return nullptr;
}
