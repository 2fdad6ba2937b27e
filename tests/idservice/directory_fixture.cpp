/*
 * Opens a fresh, empty store for each call, as a new SQLite file or a newly created PostgreSQL
 * database, and picks the confirmation numbers out of a mail's text.
 */
#include "tests/idservice/directory_fixture.h"

#include <libpq-fe.h>

#include <atomic>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/scratch.h"

namespace idtest {

bool numbersInMail(const std::string& text, std::string& first, std::string& second) {
    auto after = [&](const char* label, std::string& value) {
        size_t at = text.find(std::string("\r\n") + label);
        if (at == std::string::npos) return false;
        // The 2 skips the CR LF before the label. A mail that ends early gives fewer than eight
        // characters and fails.
        value = text.substr(at + 2 + std::char_traits<char>::length(label), 8);
        return value.size() == 8;
    };
    return after("Conf. #1: ", first) && after("Conf. #2: ", second);
}

std::unique_ptr<EntryStore> openTestStore(const std::string& backend, std::string& reason) {
    static std::atomic<int> counter{0};
    if (backend == "sqlite") {
        return openSqliteStore(scratchFolder() + "entries-" + std::to_string(counter++) + ".db",
                               reason);
    }
    const char* server = std::getenv("QVN_TEST_POSTGRES");
    if (!server || !*server) {
        reason = "QVN_TEST_POSTGRES is not set: no PostgreSQL server in this run";
        return nullptr;
    }
    // A database per store keeps the cases apart.
    const std::string name = "cases_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    // The new database does not exist yet, so the command goes through the server's postgres
    // database.
    PGconn* admin = PQconnectdb((std::string(server) + " dbname=postgres").c_str());
    PGresult* r = PQexec(admin, ("CREATE DATABASE " + name).c_str());
    const bool made = PQresultStatus(r) == PGRES_COMMAND_OK;
    // The message belongs to the connection, so it is copied before PQfinish frees it.
    if (!made) reason = PQerrorMessage(admin);
    PQclear(r);
    PQfinish(admin);
    if (!made) return nullptr;
    return openPostgresStore(std::string(server) + " dbname=" + name, reason);
}

}  // namespace idtest
