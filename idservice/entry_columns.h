// The entry's columns in the order of kEntryColumns, as text and numbers for both databases.
#pragma once

#include <string>

#include "idservice/entry_store.h"

const char* entryStateName(EntryState state);
bool entryStateFromName(const std::string& name, EntryState& state);
const char* certificateStateName(CertificateState state);

// One column's value: text columns are given as text, number columns as numbers.
struct ColumnValue {
    bool isText;
    std::string text;
    int64_t number;
};

inline constexpr int kEntryColumnCount = 28;
// Which of the columns hold text.
extern const bool kEntryColumnIsText[kEntryColumnCount];

void entryToColumns(const Entry& entry, ColumnValue (&columns)[kEntryColumnCount]);
// False when a stored state is unknown.
bool entryFromColumns(const ColumnValue (&columns)[kEntryColumnCount], Entry& entry);
