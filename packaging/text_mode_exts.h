// The list of extensions that the signing window signs in text mode by default: entries of a dot,
// the extension and a semicolon (".txt;"), compared without regard to case.
#pragma once

#include <string>

// An addition that brings the list to this many characters drops its oldest (first) entry.
inline constexpr size_t kTextModeExtsLimit = 500;

bool isTextModeExtension(const std::string& list, const std::string& ext);
// Appends ".ext;" unless present.
void addTextModeExtension(std::string& list, const std::string& ext);
// Removes the first ".ext;" entry, if any.
void removeTextModeExtension(std::string& list, const std::string& ext);
