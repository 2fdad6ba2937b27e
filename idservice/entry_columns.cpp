/*
 * Turns an entry into a fixed row of 28 text and number values and back again. The two enums
 * travel as lowercase words, and reading looks a word up through the same function that wrote it.
 * Position alone ties a value to its column, so the text table, the writer, the reader and
 * kEntryColumns must agree index by index.
 */
#include "idservice/entry_columns.h"

namespace {

ColumnValue text(const std::string& value) { return {true, value, 0}; }
ColumnValue number(int64_t value) { return {false, std::string(), value}; }

}  // namespace

const char* entryStateName(EntryState state) {
    switch (state) {
        case EntryState::Pending: return "pending";
        case EntryState::Confirmed: return "confirmed";
        case EntryState::Revoked: return "revoked";
    }
    return "pending";
}

// Compares against entryStateName, so the spellings live in one place; a new state must also join
// this list or its rows will not load. On false, state is left untouched.
bool entryStateFromName(const std::string& name, EntryState& state) {
    for (EntryState s : {EntryState::Pending, EntryState::Confirmed, EntryState::Revoked}) {
        if (name == entryStateName(s)) {
            state = s;
            return true;
        }
    }
    return false;
}

// Must match the text() and number() calls in entryToColumns: index 19, wrong_tries, is false
// because it is written as a number.
const bool kEntryColumnIsText[kEntryColumnCount] = {
    true, false, false, false, true, true,  true, true,  false, false, true, false, true,  true,
    true, true,  true,  true,  true, false, true, false, true,  true,  true, true,  false, false};

const char* certificateStateName(CertificateState state) {
    switch (state) {
        case CertificateState::None: return "none";
        case CertificateState::Queued: return "queued";
        case CertificateState::Issued: return "issued";
        case CertificateState::Rejected: return "rejected";
    }
    return "none";
}

namespace {

bool certificateStateFromName(const std::string& name, CertificateState& state) {
    for (CertificateState s : {CertificateState::None, CertificateState::Queued,
                               CertificateState::Issued, CertificateState::Rejected}) {
        if (name == certificateStateName(s)) {
            state = s;
            return true;
        }
    }
    return false;
}

}  // namespace

// The id is not among the columns, so it has to be carried separately.
void entryToColumns(const Entry& e, ColumnValue (&c)[kEntryColumnCount]) {
    c[0] = text(entryStateName(e.state));
    c[1] = number(e.newestDate);
    c[2] = number(e.validFrom);
    c[3] = number(e.validTo);
    c[4] = text(e.published.name);
    c[5] = text(e.published.address);
    c[6] = text(e.published.web);
    c[7] = text(e.published.signedFiles);
    c[8] = number(e.confirmedAt);
    c[9] = number(e.revokedAt);
    c[10] = text(e.lastDigest);
    c[11] = number(e.hasPending ? 1 : 0);
    c[12] = text(e.pending.name);
    c[13] = text(e.pending.address);
    c[14] = text(e.pending.web);
    c[15] = text(e.pending.signedFiles);
    c[16] = text(e.contactEmail);
    c[17] = text(e.first);
    c[18] = text(e.second);
    c[19] = number(e.wrongTries);
    c[20] = text(e.addDigest);
    c[21] = number(e.mailed ? 1 : 0);
    c[22] = text(e.pendingRequest);
    c[23] = text(certificateStateName(e.certificateState));
    c[24] = text(e.certificateRequest);
    c[25] = text(e.certificate);
    c[26] = number(e.certificateSerial);
    c[27] = number(e.certificateMailed ? 1 : 0);
}

bool entryFromColumns(const ColumnValue (&c)[kEntryColumnCount], Entry& e) {
    // An unknown word fails the whole row instead of passing as a default state. With a good c[0]
    // and a bad c[23], e.state has already changed when false is returned.
    if (!entryStateFromName(c[0].text, e.state) ||
        !certificateStateFromName(c[23].text, e.certificateState)) {
        return false;
    }
    e.newestDate = c[1].number;
    e.validFrom = c[2].number;
    e.validTo = c[3].number;
    e.published = {c[4].text, c[5].text, c[6].text, c[7].text};
    e.confirmedAt = c[8].number;
    e.revokedAt = c[9].number;
    e.lastDigest = c[10].text;
    // Flags are written as 0 or 1, but any nonzero number reads as true.
    e.hasPending = c[11].number != 0;
    e.pending = {c[12].text, c[13].text, c[14].text, c[15].text};
    e.contactEmail = c[16].text;
    e.first = c[17].text;
    e.second = c[18].text;
    e.wrongTries = static_cast<int>(c[19].number);
    e.addDigest = c[20].text;
    e.mailed = c[21].number != 0;
    e.pendingRequest = c[22].text;
    e.certificateRequest = c[24].text;
    e.certificate = c[25].text;
    e.certificateSerial = c[26].number;
    e.certificateMailed = c[27].number != 0;
    // Reached only after both states were recognised; e.id stays as the caller left it.
    e.exists = true;
    return true;
}
