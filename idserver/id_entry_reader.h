// Reading what the ID entry dialog sends: the form body, its encoding and the ID entry record. The
// directory service reads with these what the dialog writes with id_entry.h.
#pragma once

#include <string>

#include "idserver/id_entry.h"

// Undoes formEncode and what other form encoders write: letters, digits and "-._~*" stand for
// themselves, "+" for a blank, "%" and two hexadecimal digits for a byte. False (text empty) for
// any other byte or a cut escape.
bool formDecode(const std::string& encoded, std::string& text);

// Results of readSubmissionBody.
inline constexpr int kBodyOk = 0;
inline constexpr int kBodyNoAction = -1;    // no "Action=" digit "&data=" CR LF at the start
inline constexpr int kBodyBadAction = -2;   // a digit that names no action
inline constexpr int kBodyNotEncoded = -3;  // the data is not form-encoded

// Reads "Action=" digit "&data=" CR LF and the encoded request, decoded into request.
int readSubmissionBody(const std::string& body, IdAction& action, std::string& request);

// The record as the dialog writes it.
struct IdEntryRecord {
    IdAction action = IdAction::Add;
    std::string confirmationCode;
    IdEntryFields fields;  // multi-line values keep their inner CR LF
};

// Reads the 17 rows of the record, in order, each once; text is the record and nothing else.
// False when a row is missing, doubled, out of order or not ended by CR LF, or when a line of a
// multi-line value begins with one of the record's labels.
bool readIdEntryRecord(const std::string& text, IdEntryRecord& record);
