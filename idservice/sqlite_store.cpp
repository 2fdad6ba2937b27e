/*
 * Keeps the directory's entries in an SQLite file behind a pool of connections. Lookups and
 * updates borrow a connection with acquire, run their statements and give it back with release;
 * the statements live in inner blocks or helper methods, so they are finalised before another
 * thread can get the connection. transact reads, changes and writes one entry in a single
 * transaction, with writers queued on a mutex, while lookups go on beside it. openSqliteStore
 * brings the tables up to date before it hands out the store.
 */
#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "idservice/entry_columns.h"
#include "idservice/entry_schema.h"
#include "idservice/entry_store.h"

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr size_t kMaxConnections = 16;

// One prepared statement, finalised on every path.
class Statement {
  public:
    // A failed prepare leaves stmt_ null, so ok() is asked before bind or step. Finalising a null
    // statement does nothing.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return stmt_ != nullptr; }
    // Parameters count from 1, while the columns read by text and number count from 0.
    // SQLITE_TRANSIENT makes the library copy the text, so value may be a temporary, as it is in
    // bindText.
    void bind(int index, const ColumnValue& value) {
        if (value.isText) {
            sqlite3_bind_text(stmt_, index, value.text.data(), static_cast<int>(value.text.size()),
                              SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(stmt_, index, value.number);
        }
    }
    void bindText(int index, const std::string& text) { bind(index, {true, text, 0}); }
    int step() { return sqlite3_step(stmt_); }
    // A NULL column gives an empty string. The byte count is asked after the text, because
    // fetching the text may convert the value, and it keeps zero bytes inside the text.
    std::string text(int column) {
        const unsigned char* t = sqlite3_column_text(stmt_, column);
        return t ? std::string(reinterpret_cast<const char*>(t),
                               static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
    }
    int64_t number(int column) { return sqlite3_column_int64(stmt_, column); }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

bool execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The statement must select exactly kEntryColumns in their order, since kEntryColumnIsText decides
// by position how a column is read.
bool readEntry(Statement& s, Entry& entry) {
    ColumnValue columns[kEntryColumnCount];
    for (int i = 0; i < kEntryColumnCount; ++i) {
        columns[i] = kEntryColumnIsText[i] ? ColumnValue{true, s.text(i), 0}
                                           : ColumnValue{false, {}, s.number(i)};
    }
    return entryFromColumns(columns, entry);
}

class SqliteStore : public EntryStore {
  public:
    explicit SqliteStore(std::string path) : path_(std::move(path)) {}
    // Only idle connections are closed here, so borrowed ones must be back before the store is
    // destroyed.
    ~SqliteStore() override {
        for (sqlite3* db : idle_) sqlite3_close(db);
    }

    // Comes before the other calls, which need the tables. The connection that ran the migration
    // then waits in idle_ for the first caller.
    bool open(std::string& error) {
        sqlite3* db = connect();
        if (!db) {
            error = "cannot open the database " + path_;
            return false;
        }
        bool ok = migrate(db, error);
        release(db);
        return ok;
    }

    // change runs while writeMutex_ and the database's write lock are held, so it should be short
    // and must not call transact itself: the thread would wait for a mutex it already holds. Ok
    // means that the transaction went through, also when change returned false and no entry was
    // written.
    StoreStatus transact(const std::string& id,
                         const std::function<bool(Entry&, const NextSerial&)>& change) override {
        sqlite3* db = acquire();
        if (!db) return StoreStatus::Unavailable;
        StoreStatus status;
        {
            // The file has one writer at a time. Writers of this process take turns here, each
            // starting the moment the one before commits, rather than in the library's busy
            // wait, which sleeps in steps of up to 100 ms and leaves the file idle meanwhile.
            std::lock_guard<std::mutex> lock(writeMutex_);
            status = updateOn(db, id, change);
        }
        release(db);
        return status;
    }

    StoreStatus find(const std::string& id, Entry& entry) override {
        sqlite3* db = acquire();
        if (!db) return StoreStatus::Unavailable;
        StoreStatus status = load(db, id, entry);
        release(db);
        return status;
    }

    StoreStatus revoked(std::vector<RevokedId>& ids) override {
        ids.clear();
        sqlite3* db = acquire();
        if (!db) return StoreStatus::Unavailable;
        StoreStatus status = StoreStatus::Ok;
        {
            // The fixed order matters: RevocationList::current compares lists element by element,
            // so the same IDs in another order would be signed anew.
            Statement s(
                db, "SELECT id, revoked_at FROM entries WHERE state = ?1 ORDER BY revoked_at, id");
            if (!s.ok()) {
                status = StoreStatus::Unavailable;
            } else {
                s.bindText(1, entryStateName(EntryState::Revoked));
                int rc;
                while ((rc = s.step()) == SQLITE_ROW) ids.push_back({s.text(0), s.number(1)});
                // The loop also ends on an error; only SQLITE_DONE means that the list is
                // complete. After a failure ids may hold a part of it.
                if (rc != SQLITE_DONE) status = StoreStatus::Unavailable;
            }
        }
        release(db);
        return status;
    }

    // Gives the earliest confirmation first, with the ID deciding between equal times.
    StoreStatus queued(std::vector<std::string>& ids) override {
        ids.clear();
        sqlite3* db = acquire();
        if (!db) return StoreStatus::Unavailable;
        StoreStatus status = StoreStatus::Ok;
        {
            Statement s(db,
                        "SELECT id FROM entries WHERE cert_state = ?1 ORDER BY confirmed_at, id");
            if (!s.ok()) {
                status = StoreStatus::Unavailable;
            } else {
                s.bindText(1, certificateStateName(CertificateState::Queued));
                int rc;
                while ((rc = s.step()) == SQLITE_ROW) ids.push_back(s.text(0));
                if (rc != SQLITE_DONE) status = StoreStatus::Unavailable;
            }
        }
        release(db);
        return status;
    }

    StoreStatus ping() override {
        sqlite3* db = acquire();
        if (!db) return StoreStatus::Unavailable;
        bool ok;
        {
            // Reads a table that migrate creates, so the test covers the file and its schema, not
            // just an open handle. COUNT gives a row even when the table is empty.
            Statement s(db, "SELECT COUNT(*) FROM schema_version");
            ok = s.ok() && s.step() == SQLITE_ROW;
        }
        release(db);
        return ok ? StoreStatus::Ok : StoreStatus::Unavailable;
    }

  private:
    sqlite3* connect() {
        sqlite3* db = nullptr;
        // NOMUTEX leaves out the library's own lock on a connection. That holds only because
        // acquire gives a connection to one thread at a time.
        if (sqlite3_open_v2(path_.c_str(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open usually still yields a handle that has to be closed; closing null does
            // nothing.
            sqlite3_close(db);
            return nullptr;
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // WAL lets lookups read while a submission writes; FULL makes a commit survive a crash.
        if (!execute(db, "PRAGMA journal_mode=WAL") || !execute(db, "PRAGMA synchronous=FULL")) {
            sqlite3_close(db);
            return nullptr;
        }
        return db;
    }

    // Takes the connection released last, or opens one when none is idle. With none idle and open_
    // at its limit the caller waits, without a timeout, until release or a failed open wakes it.
    sqlite3* acquire() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (idle_.empty() && open_ >= kMaxConnections) freed_.wait(lock);
        if (!idle_.empty()) {
            sqlite3* db = idle_.back();
            idle_.pop_back();
            return db;
        }
        // The place is counted before the lock is dropped, so a slow connect holds up nobody and
        // no other thread takes the same place. If connect fails, the place is given back and one
        // waiter is woken.
        ++open_;
        lock.unlock();
        sqlite3* db = connect();
        if (!db) {
            lock.lock();
            --open_;
            freed_.notify_one();
        }
        return db;
    }

    void release(sqlite3* db) {
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(db);
        freed_.notify_one();
    }

    // Version n means that the first n steps have run. With three steps known and version 1
    // stored, the loop starts at i = 1, runs steps[1] and steps[2] and records versions 2 and 3.
    // One transaction spans it all, so a failure leaves the old schema in place.
    bool migrate(sqlite3* db, std::string& error) {
        // Taking the write lock first makes processes that start together go in turn; the later
        // one reads the version that the earlier one committed.
        if (!execute(db, "BEGIN IMMEDIATE")) {
            error = "cannot lock the database " + path_;
            return false;
        }
        bool ok =
            execute(db, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        int64_t version = 0;
        if (ok) {
            // A table just created has no rows, so MAX gives NULL and COALESCE turns it into 0:
            // every step is still to run.
            Statement s(db, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
            ok = s.ok() && s.step() == SQLITE_ROW;
            if (ok) version = s.number(0);
        }
        const auto& steps = entryMigrations();
        if (ok && version > static_cast<int64_t>(steps.size())) {
            error = "the database " + path_ + " was made by a newer vaneid";
            execute(db, "ROLLBACK");
            return false;
        }
        for (size_t i = static_cast<size_t>(version); ok && i < steps.size(); ++i) {
            ok = execute(db, steps[i]);
            if (ok) {
                Statement s(db, "INSERT INTO schema_version (version) VALUES (?1)");
                ok = s.ok();
                if (ok) {
                    s.bind(1, {false, {}, static_cast<int64_t>(i + 1)});
                    ok = s.step() == SQLITE_DONE;
                }
            }
        }
        if (ok && execute(db, "COMMIT")) return true;
        execute(db, "ROLLBACK");
        error = "cannot bring the database " + path_ + " up to date: " + sqlite3_errmsg(db);
        return false;
    }

    StoreStatus load(sqlite3* db, const std::string& id, Entry& entry) {
        // Reset first, so that on NotFound the caller holds a blank entry with only its ID set.
        // updateOn passes that to change, which is how new entries come about.
        entry = Entry{};
        entry.id = id;
        const std::string sql =
            std::string("SELECT ") + kEntryColumns + " FROM entries WHERE id = ?1";
        Statement s(db, sql.c_str());
        if (!s.ok()) return StoreStatus::Unavailable;
        s.bindText(1, id);
        int rc = s.step();
        if (rc == SQLITE_DONE) return StoreStatus::NotFound;
        if (rc != SQLITE_ROW || !readEntry(s, entry)) return StoreStatus::Unavailable;
        // The ID is not among kEntryColumns, so it is set again once the columns have been read
        // into entry.
        entry.id = id;
        return StoreStatus::Ok;
    }

    bool store(sqlite3* db, const Entry& entry) {
        ColumnValue columns[kEntryColumnCount];
        entryToColumns(entry, columns);
        // The ID is ?1 and column i is ?(i + 2), so column 0 binds to ?2. REPLACE drops the whole
        // old row, so a table column left out of kEntryColumns would fall back to its default on
        // each write.
        std::string sql =
            std::string("INSERT OR REPLACE INTO entries (id, ") + kEntryColumns + ") VALUES (?1";
        for (int i = 0; i < kEntryColumnCount; ++i) sql += ", ?" + std::to_string(i + 2);
        sql += ")";
        Statement s(db, sql.c_str());
        if (!s.ok()) return false;
        s.bindText(1, entry.id);
        for (int i = 0; i < kEntryColumnCount; ++i) s.bind(i + 2, columns[i]);
        return s.step() == SQLITE_DONE;
    }

    // Runs inside the caller's transaction, so the raised counter and the entry that uses the
    // serial are committed or rolled back together.
    static bool nextSerial(sqlite3* db, uint32_t& serial) {
        if (!execute(db, "UPDATE certificate_serials SET last_serial = last_serial + 1")) {
            return false;
        }
        Statement s(db, "SELECT last_serial FROM certificate_serials");
        if (!s.ok() || s.step() != SQLITE_ROW) return false;
        serial = static_cast<uint32_t>(s.number(0));
        return true;
    }

    StoreStatus updateOn(sqlite3* db, const std::string& id,
                         const std::function<bool(Entry&, const NextSerial&)>& change) {
        // IMMEDIATE takes the write lock before the read, so two writers of one ID never both act
        // on the same old row.
        if (!execute(db, "BEGIN IMMEDIATE")) return StoreStatus::Unavailable;
        Entry entry;
        StoreStatus loaded = load(db, id, entry);
        // NotFound is no failure here: change gets the blank entry and may fill it in.
        if (loaded == StoreStatus::Unavailable) {
            execute(db, "ROLLBACK");
            return StoreStatus::Unavailable;
        }
        bool serialFailed = false;
        const NextSerial serials = [&](uint32_t& serial) {
            if (nextSerial(db, serial)) return true;
            serialFailed = true;
            return false;
        };
        const bool changed = change(entry, serials);
        // Tested before the result of change, so a failed serial undoes the transaction even if
        // change returned true.
        if (serialFailed) {
            execute(db, "ROLLBACK");
            return StoreStatus::Unavailable;
        }
        if (changed) {
            if (!store(db, entry)) {
                execute(db, "ROLLBACK");
                return StoreStatus::Unavailable;
            }
        }
        // Also reached when change returned false, so a serial it drew by then stays used up.
        if (!execute(db, "COMMIT")) {
            // A failed COMMIT can leave the transaction open, and the next BEGIN on this pooled
            // connection would then fail.
            execute(db, "ROLLBACK");
            return StoreStatus::Unavailable;
        }
        return StoreStatus::Ok;
    }

    std::string path_;
    // Held for a whole transaction, from BEGIN to COMMIT or ROLLBACK.
    std::mutex writeMutex_;
    // Guards idle_ and open_. No thread holds it together with writeMutex_, so the two cannot
    // block each other.
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<sqlite3*> idle_;
    size_t open_ = 0;
};

}  // namespace

std::unique_ptr<EntryStore> openSqliteStore(const std::string& path, std::string& error) {
    // The library counts its memory under one lock of the whole process, taken on every
    // allocation of every connection; the directory reads no such counts.
    static std::once_flag configured;
    // The library takes this option only before it is initialised, so it has to come ahead of the
    // first open.
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    auto store = std::make_unique<SqliteStore>(path);
    if (!store->open(error)) return nullptr;
    return store;
}
