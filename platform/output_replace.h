// How a finished signed file takes the place of the output the user named: the one decision both
// signers share.
#pragma once

#include <string>

#include "platform/files.h"

namespace platform {

// What stands under an output's name, links followed.
enum class OutputKind {
    Absent,
    RegularFile,
    Stream,  // a FIFO, a character device or a socket; on Windows a device name
    Folder,
};
OutputKind outputKindOf(const std::string& path);

// Writes the whole of from into the stream at to in one pass, never creating, truncating or
// replacing anything there. False when to is not a stream or any write, or the close, fails.
bool writeIntoStream(const std::string& from, const std::string& to);

// The folder where the file that will replace output is built: beside output for a regular file
// or a new name, so that it can be renamed into place; scratchFolder for a stream, so that a
// device's folder never receives files.
std::string workingFolderFor(const std::string& output, const std::string& scratchFolder);

enum class ReplaceResult {
    Replaced,        // output is now the finished file (renamed or a staged copy renamed)
    Streamed,        // the finished file was written into the stream output; it stays as it was
    OutputIsFolder,  // nothing was written
    Failed,          // a write, the close or the rename failed; a replaced file stays as it was
};

// Puts the finished file in output's place. A stream is written into; a regular file or a new name
// is replaced by a rename, so that any failure leaves an old output whole: finished itself is
// renamed when movable (it lies beside output), otherwise it is first copied beside output (with
// times, when given) and stays. A folder is refused.
ReplaceResult replaceOutput(const std::string& finished, const std::string& output, bool movable,
                            const FileTimes* times = nullptr);

}  // namespace platform
