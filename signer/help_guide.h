// The user's guide vanemark.html, installed beside the program: opened at the section of a help
// topic when the help file vanemark.hlp is not there.
#pragma once

#include <string>

inline constexpr const char* kHelpGuideFileName = "vanemark.html";

// The guide's section (its anchor) for a help topic; the contents for a topic without one.
const char* helpGuideSection(int topic);

// A file address of the guide at the topic's section:
// "file:///C:/Quorvane/vanemark.html#signing-window" for the guide's path
// "C:\Quorvane\vanemark.html". Characters other than letters, digits and
// "-._~/:" are percent-encoded (UTF-8 bytes as they are).
std::string helpGuideAddress(const std::string& guidePath, int topic);
