// Folder creation and path splitting shared by every part of the programs.
#pragma once

#include <functional>
#include <string>

// Shows a warning to the user (text, title); empty when no message is wanted.
using FolderWarning = std::function<void(const std::string& text, const std::string& title)>;

// Results of ensureFolder and ensureFolderPath.
inline constexpr int kFolderFailed = 0;
inline constexpr int kFolderExists = 1;
inline constexpr int kFolderCreated = 2;

// Makes one folder (no trailing separator) exist. Returns kFolderExists, kFolderCreated or
// kFolderFailed; on failure the warning, when given, names the folder.
int ensureFolder(const std::string& folder, const FolderWarning& showMessage = {});

// Makes every level of path exist, from the top down, stopping at the first failure. Returns
// kFolderFailed on a failure, else the result for the last level (kFolderExists for a bare root).
int ensureFolderPath(const std::string& path, const FolderWarning& showMessage = {});

// The folder part of a path including its trailing separator ("X:" gives "X:\"); a path without a
// separator, or with one only at its start, gives the bare separator.
std::string folderOfPath(const std::string& path);

// The part after the last separator (or after the drive colon when there is none).
std::string fileNameOfPath(const std::string& fullPath);

// The path with a separator appended unless it already ends with one.
std::string withTrailingSeparator(const std::string& path);
