/*
 * Keeps the directory's entries in PostgreSQL through a pool of connections that threads share.
 * Each public operation acquires a connection, does its work and releases it; a failed acquire is
 * reported as Unavailable. Changes run through transact, which wraps locking, loading, the
 * caller's change and storing in one transaction. open comes first: it brings the tables up to
 * date and only then prepares the statements, while connections made later prepare theirs in
 * acquire.
 */
#include <libpq-fe.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "idservice/entry_columns.h"
#include "idservice/entry_schema.h"
#include "idservice/entry_store.h"

namespace {

// Callers beyond this number wait in acquire until a connection is released.
constexpr size_t kMaxConnections = 16;

// One result, cleared on every path.
class Result {
  public:
    // Takes ownership of r. It may be null, as when libpq runs out of memory: PQclear accepts
    // that, and command and rows test for it.
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    bool command() const { return r_ && PQresultStatus(r_) == PGRES_COMMAND_OK; }
    bool rows() const { return r_ && PQresultStatus(r_) == PGRES_TUPLES_OK; }
    int count() const { return PQntuples(r_); }
    std::string text(int row, int column) const {
        return std::string(PQgetvalue(r_, row, column),
                           static_cast<size_t>(PQgetlength(r_, row, column)));
    }
    int64_t number(int row, int column) const { return std::stoll(text(row, column)); }

  private:
    PGresult* r_;
};

// Parameters as libpq takes them: every value as text.
class Parameters {
  public:
    void add(const std::string& text) { values_.push_back(text); }
    void add(int64_t number) { values_.push_back(std::to_string(number)); }
    void add(const ColumnValue& value) {
        if (value.isText) {
            add(value.text);
        } else {
            add(value.number);
        }
    }
    PGresult* run(PGconn* db, const char* sql) {
        std::vector<const char*> pointers;
        // The pointers refer into values_, which stays unchanged until the call returns. No types
        // are passed, so the server infers them from the statement.
        for (const std::string& v : values_) pointers.push_back(v.c_str());
        return PQexecParams(db, sql, static_cast<int>(pointers.size()), nullptr, pointers.data(),
                            nullptr, nullptr, 0);
    }
    // A statement prepared on the connection under this name.
    PGresult* runPrepared(PGconn* db, const char* name) {
        std::vector<const char*> pointers;
        for (const std::string& v : values_) pointers.push_back(v.c_str());
        return PQexecPrepared(db, name, static_cast<int>(pointers.size()), pointers.data(), nullptr,
                              nullptr, 0);
    }

  private:
    std::vector<std::string> values_;
};

// For statements that return no rows; a SELECT gives false here and needs Result::rows instead.
bool execute(PGconn* db, const char* sql) { return Result(PQexec(db, sql)).command(); }

// The statements of every request, parsed and planned once a connection.
constexpr const char* kLoad = "load";
constexpr const char* kLoadForUpdate = "load_for_update";
constexpr const char* kStore = "store";
constexpr const char* kLockId = "lock_id";

// FOR UPDATE keeps the row locked until the transaction ends, so that form belongs between BEGIN
// and COMMIT.
std::string loadSql(bool forUpdate) {
    return std::string("SELECT ") + kEntryColumns + " FROM entries WHERE id = $1" +
           (forUpdate ? " FOR UPDATE" : "");
}

// Builds an insert that overwrites the row if the ID exists. With two columns "a, b" it reads
// INSERT INTO entries (id, a, b) VALUES ($1, $2, $3) ON CONFLICT (id) DO UPDATE SET a =
// EXCLUDED.a, b = EXCLUDED.b. kEntryColumnCount must match the names in kEntryColumns, or values
// and columns no longer pair up.
std::string storeSql() {
    std::string sql = std::string("INSERT INTO entries (id, ") + kEntryColumns + ") VALUES ($1";
    // $1 is the ID, so column 0 starts at $2.
    for (int i = 0; i < kEntryColumnCount; ++i) sql += ", $" + std::to_string(i + 2);
    sql += ") ON CONFLICT (id) DO UPDATE SET ";
    const std::string names = kEntryColumns;
    size_t at = 0;
    bool firstColumn = true;
    while (at < names.size()) {
        size_t end = names.find(',', at);
        if (end == std::string::npos) end = names.size();
        std::string name = names.substr(at, end - at);
        while (!name.empty() && name.front() == ' ') name.erase(0, 1);
        sql += (firstColumn ? "" : ", ") + name + " = EXCLUDED." + name;
        firstColumn = false;
        at = end + 1;
    }
    return sql;
}

// Prepared statements belong to one connection, and preparing a name twice fails, so this runs
// once on each new or reset connection.
bool prepareStatements(PGconn* db) {
    const std::pair<const char*, std::string> statements[] = {
        {kLoad, loadSql(false)},
        {kLoadForUpdate, loadSql(true)},
        {kStore, storeSql()},
        {kLockId, "SELECT pg_advisory_xact_lock(hashtext($1))"},
    };
    for (const auto& [name, sql] : statements) {
        if (!Result(PQprepare(db, name, sql.c_str(), 0, nullptr)).command()) return false;
    }
    return true;
}

// open must succeed before the other operations are used. After that, several threads may call
// them at once, each on its own connection.
class PostgresStore : public EntryStore {
  public:
    explicit PostgresStore(std::string conninfo) : conninfo_(std::move(conninfo)) {}
    ~PostgresStore() override {
        // Closes idle connections only, so no operation may still be running when the store is
        // destroyed.
        for (PGconn* db : idle_) PQfinish(db);
    }

    bool open(std::string& error) {
        // The statements are prepared once the tables they name exist.
        PGconn* db = acquire(false);
        if (!db) {
            error = "cannot connect to the database";
            return false;
        }
        bool ok = migrate(db, error);
        if (ok && !prepareStatements(db)) {
            error = std::string("cannot prepare the statements: ") + PQerrorMessage(db);
            ok = false;
        }
        release(db);
        return ok;
    }

    // change runs while the transaction and its locks are held. It must not call transact for the
    // same ID: that call would wait on another connection for a lock this one keeps. An ID without
    // a row is no error; change then gets a blank entry with the ID set.
    StoreStatus transact(const std::string& id,
                         const std::function<bool(Entry&, const NextSerial&)>& change) override {
        PGconn* db = acquire();
        if (!db) return StoreStatus::Unavailable;
        StoreStatus status = updateOn(db, id, change);
        release(db);
        return status;
    }

    StoreStatus find(const std::string& id, Entry& entry) override {
        PGconn* db = acquire();
        if (!db) return StoreStatus::Unavailable;
        StoreStatus status = load(db, id, entry, false);
        release(db);
        return status;
    }

    StoreStatus revoked(std::vector<RevokedId>& ids) override {
        ids.clear();
        PGconn* db = acquire();
        if (!db) return StoreStatus::Unavailable;
        Parameters p;
        // The state's stored name is passed as a parameter, so the query follows entryStateName.
        p.add(std::string(entryStateName(EntryState::Revoked)));
        Result r(p.run(
            db, "SELECT id, revoked_at FROM entries WHERE state = $1 ORDER BY revoked_at, id"));
        StoreStatus status = StoreStatus::Unavailable;
        if (r.rows()) {
            for (int i = 0; i < r.count(); ++i) ids.push_back({r.text(i, 0), r.number(i, 1)});
            status = StoreStatus::Ok;
        }
        // r is still alive here, which is fine: a PGresult does not depend on its connection.
        release(db);
        return status;
    }

    StoreStatus queued(std::vector<std::string>& ids) override {
        ids.clear();
        PGconn* db = acquire();
        if (!db) return StoreStatus::Unavailable;
        Parameters p;
        p.add(std::string(certificateStateName(CertificateState::Queued)));
        Result r(
            p.run(db, "SELECT id FROM entries WHERE cert_state = $1 ORDER BY confirmed_at, id"));
        StoreStatus status = StoreStatus::Unavailable;
        if (r.rows()) {
            for (int i = 0; i < r.count(); ++i) ids.push_back(r.text(i, 0));
            status = StoreStatus::Ok;
        }
        release(db);
        return status;
    }

    // Makes a real round trip, because PQstatus only tells what the last use of the connection
    // found.
    StoreStatus ping() override {
        PGconn* db = acquire();
        if (!db) return StoreStatus::Unavailable;
        bool ok = Result(PQexec(db, "SELECT 1")).rows();
        release(db);
        return ok ? StoreStatus::Ok : StoreStatus::Unavailable;
    }

  private:
    // Returns a connection ready for use, or null when the database cannot be reached or the
    // statements cannot be prepared. Every connection returned must go back through release, or
    // its slot is lost to the pool.
    PGconn* acquire(bool prepared = true) {
        PGconn* db = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            while (idle_.empty() && open_ >= kMaxConnections) freed_.wait(lock);
            if (!idle_.empty()) {
                db = idle_.back();
                idle_.pop_back();
            } else {
                // The slot is counted before the connection exists, so the limit holds while
                // connecting goes on outside the lock, where it does not hold up other threads.
                ++open_;
            }
        }
        bool fresh = !db;
        if (fresh) db = PQconnectdb(conninfo_.c_str());
        // A connection lost while the database was away is made again, so the service recovers by
        // itself once the database is back.
        if (PQstatus(db) != CONNECTION_OK) {
            PQreset(db);
            // A reset starts a new session without the prepared statements, so they have to be
            // made again.
            fresh = true;
        }
        if (PQstatus(db) != CONNECTION_OK || (fresh && prepared && !prepareStatements(db))) {
            PQfinish(db);
            std::lock_guard<std::mutex> lock(mutex_);
            // Gives the slot back and wakes one waiter, which may then try a connection of its
            // own.
            --open_;
            freed_.notify_one();
            return nullptr;
        }
        return db;
    }

    // The transaction must be over by now, or the next user of this connection would work inside
    // it.
    void release(PGconn* db) {
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(db);
        freed_.notify_one();
    }

    // The version is the number of steps already applied. With 5 steps and version 3, steps[3] and
    // steps[4] run and rows 4 and 5 are added. All of it is one transaction, so a failing step
    // leaves the old schema and version in place.
    bool migrate(PGconn* db, std::string& error) {
        if (!execute(db, "BEGIN")) {
            error = "cannot start a transaction";
            return false;
        }
        // One migrating front end at a time; the others wait and find the work done.
        bool ok =
            Result(PQexec(db, "SELECT pg_advisory_xact_lock(7415)")).rows() &&
            execute(db, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        int64_t version = 0;
        if (ok) {
            // MAX over an empty table is NULL; COALESCE turns that into 0, so a new database runs
            // every step.
            Result r(PQexec(db, "SELECT COALESCE(MAX(version), 0) FROM schema_version"));
            ok = r.rows() && r.count() == 1;
            if (ok) version = r.number(0, 0);
        }
        const auto& steps = entryMigrations();
        if (ok && version > static_cast<int64_t>(steps.size())) {
            execute(db, "ROLLBACK");
            error = "the database was made by a newer vaneid";
            return false;
        }
        for (size_t i = static_cast<size_t>(version); ok && i < steps.size(); ++i) {
            ok = execute(db, steps[i]);
            if (ok) {
                Parameters p;
                p.add(static_cast<int64_t>(i + 1));
                ok =
                    Result(p.run(db, "INSERT INTO schema_version (version) VALUES ($1)")).command();
            }
        }
        if (ok && execute(db, "COMMIT")) return true;
        // Read before the ROLLBACK, which would replace the connection's error message.
        error = std::string("cannot bring the database up to date: ") + PQerrorMessage(db);
        execute(db, "ROLLBACK");
        return false;
    }

    // Resets entry first, so nothing of an earlier value remains and NotFound leaves a blank entry
    // that carries the ID.
    StoreStatus load(PGconn* db, const std::string& id, Entry& entry, bool forUpdate) {
        entry = Entry{};
        entry.id = id;
        Parameters p;
        p.add(id);
        Result r(p.runPrepared(db, forUpdate ? kLoadForUpdate : kLoad));
        if (!r.rows()) return StoreStatus::Unavailable;
        if (r.count() == 0) return StoreStatus::NotFound;
        ColumnValue columns[kEntryColumnCount];
        for (int i = 0; i < kEntryColumnCount; ++i) {
            columns[i] = kEntryColumnIsText[i] ? ColumnValue{true, r.text(0, i), 0}
                                               : ColumnValue{false, {}, r.number(0, i)};
        }
        // A row that cannot be understood counts as Unavailable, not NotFound; otherwise updateOn
        // would take the ID as new and write over the row.
        if (!entryFromColumns(columns, entry)) return StoreStatus::Unavailable;
        entry.id = id;
        return StoreStatus::Ok;
    }

    // The order of the parameters must be that of storeSql: the ID, then the columns as
    // entryToColumns fills them.
    bool store(PGconn* db, const Entry& entry) {
        ColumnValue columns[kEntryColumnCount];
        entryToColumns(entry, columns);
        Parameters p;
        p.add(entry.id);
        for (const ColumnValue& c : columns) p.add(c);
        return Result(p.runPrepared(db, kStore)).command();
    }

    // Returns Ok once the transaction is committed, also when change returned false and nothing
    // was stored. Every other end is rolled back and reported as Unavailable.
    StoreStatus updateOn(PGconn* db, const std::string& id,
                         const std::function<bool(Entry&, const NextSerial&)>& change) {
        if (!execute(db, "BEGIN")) return StoreStatus::Unavailable;
        // Serialises the writers of one ID, also while it has no row to lock yet.
        Parameters lockId;
        lockId.add(id);
        // The lock key is a hash of the ID. Two IDs with the same hash merely wait for each other.
        bool ok = Result(lockId.runPrepared(db, kLockId)).rows();
        Entry entry;
        StoreStatus loaded = ok ? load(db, id, entry, true) : StoreStatus::Unavailable;
        ok = loaded != StoreStatus::Unavailable;
        bool serialFailed = false;
        // The number is drawn inside the transaction, so a rollback returns it and the next issuer
        // gets it again. If change draws one and then returns false, the commit still uses it up.
        const NextSerial serials = [&](uint32_t& serial) {
            // The row lock holds other issuers until this transaction ends.
            Result r(PQexec(db,
                            "UPDATE certificate_serials SET last_serial = last_serial + 1 "
                            "RETURNING last_serial"));
            if (!r.rows() || r.count() != 1) {
                serialFailed = true;
                return false;
            }
            serial = static_cast<uint32_t>(r.number(0, 0));
            return true;
        };
        if (ok && change(entry, serials) && !serialFailed) ok = store(db, entry);
        // change may ignore a failed draw or return false because of it. After a failed statement
        // PostgreSQL answers COMMIT with a rollback that still looks like success, so the flag has
        // to force the failure here.
        if (serialFailed) ok = false;
        if (ok && execute(db, "COMMIT")) return StoreStatus::Ok;
        execute(db, "ROLLBACK");
        return StoreStatus::Unavailable;
    }

    std::string conninfo_;
    // Guards idle_ and open_; freed_ is waited on with it.
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<PGconn*> idle_;
    // Counts connections idle, in use and still being made, not just those in idle_.
    size_t open_ = 0;
};

}  // namespace

// On failure returns null with the reason in error, and the half-opened store closes its
// connection as it is destroyed.
std::unique_ptr<EntryStore> openPostgresStore(const std::string& conninfo, std::string& error) {
    auto store = std::make_unique<PostgresStore>(conninfo);
    if (!store->open(error)) return nullptr;
    return store;
}
