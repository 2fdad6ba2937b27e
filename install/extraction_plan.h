// What an extraction will do, settled before anything is written: every entry of the directory
// read, every name checked (the refusals of the reader come here, before the first file), every
// folder the members need made once, and each member's time converted. The members can then be
// written in any order and on several threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "install/payload_directory.h"
#include "install/payload_reader.h"
#include "ui/ui.h"

namespace install {

struct PlannedMember {
    std::string name;  // as the reader writes it, relative to the install folder
    MemberHeader header;
    uint64_t dataStart = 0;
    bool folder = false;  // a folder entry: made with the others, nothing to write
    // Written only once every member before it is: something is there under its name already (a
    // file an earlier installation left, which a failed run must leave as it was), or an earlier
    // member has the same name.
    bool inTurn = false;
    bool hasTime = false;  // false for an MS-DOS date that does not exist
    uint64_t lastWrite = 0;
};

// Plans the extraction of the archive whose end record is end into the current folder. Returns
// kExtractOk, kExtractFailed (a header or name that cannot be read; entries sharing a member's
// bytes, a name too long or leaving the install folder, also through a link already there: these
// with their message) or kFolderNotMade (with its message).
int PlanExtraction(ui::Ui& ui, PayloadFile& payload, const EndRecord& end,
                   std::vector<PlannedMember>& plan);

}  // namespace install
