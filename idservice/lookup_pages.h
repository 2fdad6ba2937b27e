// What the people who receive signed files read: an entry as JSON or as an HTML page, and the
// list of revoked IDs.
#pragma once

#include <string>
#include <vector>

#include "idservice/entry_store.h"

// Text from a submission as UTF-8: well-formed UTF-8 stays, any other byte stands for the Latin-1
// character of its value.
std::string asUtf8(const std::string& text);

// The public JSON of a confirmed or revoked entry: id, state, name, address, web, signed_files,
// valid_from, valid_to, revoked_at (null unless revoked).
std::string entryJson(const Entry& entry);
std::string entryHtml(const Entry& entry);
std::string unknownIdHtml(const std::string& id);
// One line a revoked ID: the ID, a blank, the revocation time in seconds since 1970.
std::string revokedText(const std::vector<RevokedId>& ids);

// Whether an entry is shown at all: pending entries are not.
bool isPublic(const Entry& entry);
