/*
 * Puts a finished result under its output name. Pipes and devices are written into; for a regular
 * or absent output the result is renamed into place, either directly or from a staged copy made in
 * the output's own folder. A failed copy therefore leaves the old output as it was.
 */
#include "platform/output_replace.h"

#include "platform/paths.h"

namespace platform {

namespace {

constexpr size_t kLongestPath = 4096;

// Keeps the trailing separator, so "/a/b.txt" gives "/a/". An empty answer from fullPath gives an
// empty folder.
std::string folderOf(const std::string& path) {
    const std::string full = fullPath(path, kLongestPath);
    size_t cut = full.size();
    while (cut > 0 && !isFolderBoundary(full[cut - 1])) --cut;
    return full.substr(0, cut);
}

void removeStaged(const std::string& path) {
    // Windows refuses to delete a read-only file, so the attribute is cleared first.
    setFileAttributes(path, kAttributeNormal);
    deleteFile(path);
}

}  // namespace

std::string workingFolderFor(const std::string& output, const std::string& scratchFolder) {
    return outputKindOf(output) == OutputKind::Stream ? scratchFolder : folderOf(output);
}

ReplaceResult replaceOutput(const std::string& finished, const std::string& output, bool movable,
                            const FileTimes* times) {
    switch (outputKindOf(output)) {
        case OutputKind::Folder: return ReplaceResult::OutputIsFolder;
        case OutputKind::Stream:
            return writeIntoStream(finished, output) ? ReplaceResult::Streamed
                                                     : ReplaceResult::Failed;
        case OutputKind::Absent:
        case OutputKind::RegularFile: break;
    }
    if (movable) {
        return moveFileReplacing(finished, output) ? ReplaceResult::Replaced
                                                   : ReplaceResult::Failed;
    }
    const std::string staged = makeTempFile(folderOf(output), "qvn");
    if (staged.empty()) return ReplaceResult::Failed;
    // Must come before the rename, while the output's name still leads to the old file.
    OutputCacheDrop oldOutput(output, finished);
    bool copied =
        copyFile(finished, staged, true) && (times == nullptr || setFileTimes(staged, *times));
    oldOutput.finish();
    if (!copied || !moveFileReplacing(staged, output)) {
        removeStaged(staged);
        return ReplaceResult::Failed;
    }
    return ReplaceResult::Replaced;
}

}  // namespace platform
