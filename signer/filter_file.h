// The filter file "CustFltr.fil" in the user folder: the add-files dialog's list of filters.
#pragma once

#include <array>
#include <cstddef>
#include <string>

inline constexpr size_t kFileFilterListSize = 500;

// The filter block: pairs of zero-terminated strings ended by an empty one.
using FileFilterList = std::array<char, kFileFilterListSize>;

// The filter block of a filter file, or the default block when it is missing or short.
FileFilterList readFilterFile(const std::string& path);
FileFilterList defaultFileFilters();
// Writes the 500-byte block; false when the file cannot be written.
bool writeFilterFile(const std::string& path, const FileFilterList& filters);
