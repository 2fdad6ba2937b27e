// The directory's entries behind one interface, kept in SQLite or PostgreSQL. Every change of an
// entry runs in one transaction, so an acknowledged submission is on disk.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class EntryState { Pending, Confirmed, Revoked };

// None: no certificate is due; Queued: waiting for an operator's approve or reject.
enum class CertificateState { None, Queued, Issued, Rejected };

// What the public sees of an entry.
struct PublicFields {
    std::string name;
    std::string address;
    std::string web;
    std::string signedFiles;
};

struct Entry {
    std::string id;
    bool exists = false;  // false: no row yet, the fields are defaults
    EntryState state = EntryState::Pending;
    int64_t newestDate = 0;  // the newest request time accepted for the ID
    int64_t validFrom = 0, validTo = 0;
    PublicFields published;  // shown once confirmed
    int64_t confirmedAt = 0;
    int64_t revokedAt = 0;
    std::string lastDigest;  // of the last request that changed the entry, to answer its retry

    // The ADD waiting for its confirmation, when numbers have been issued.
    bool hasPending = false;
    PublicFields pending;
    std::string contactEmail;
    std::string first, second;  // the confirmation numbers
    int wrongTries = 0;
    std::string addDigest;       // of the ADD the numbers were issued for
    bool mailed = false;         // the numbers' mail has been handed over
    std::string pendingRequest;  // the text of that ADD's request, certified once confirmed

    // The notary's certificate for the confirmed request.
    CertificateState certificateState = CertificateState::None;
    std::string certificateRequest;  // the request it is (or is to be) issued for
    std::string certificate;         // the block exactly as issued
    int64_t certificateSerial = 0;
    bool certificateMailed = false;
};

enum class StoreStatus { Ok, NotFound, Unavailable };

struct RevokedId {
    std::string id;
    int64_t revokedAt;
};

// Draws the next certificate serial number inside the transaction of an update, so a serial is
// taken only with the certificate that carries it; false when the database cannot.
using NextSerial = std::function<bool(uint32_t&)>;

class EntryStore {
  public:
    virtual ~EntryStore() = default;
    // Loads the entry of id (exists false when there is none), lets change decide, and writes the
    // entry back when change returns true, all in one transaction that holds the entry against
    // other writers.
    virtual StoreStatus transact(const std::string& id,
                                 const std::function<bool(Entry&, const NextSerial&)>& change) = 0;
    StoreStatus update(const std::string& id, const std::function<bool(Entry&)>& change) {
        return transact(id, [&](Entry& e, const NextSerial&) { return change(e); });
    }
    // The IDs whose certificate waits for the operator, oldest confirmation first.
    virtual StoreStatus queued(std::vector<std::string>& ids) = 0;
    virtual StoreStatus find(const std::string& id, Entry& entry) = 0;
    virtual StoreStatus revoked(std::vector<RevokedId>& ids) = 0;
    // A cheap round trip to the database.
    virtual StoreStatus ping() = 0;
};

// "sqlite:PATH" or "postgresql://..."; null with the reason in error when it cannot be opened.
std::unique_ptr<EntryStore> openEntryStore(const std::string& url, std::string& error);

std::unique_ptr<EntryStore> openSqliteStore(const std::string& path, std::string& error);
std::unique_ptr<EntryStore> openPostgresStore(const std::string& conninfo, std::string& error);
