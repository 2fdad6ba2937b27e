// The signing window's list of files to be compressed: specifications separated by blanks and line
// breaks, with double quotes around names that hold blanks.
#pragma once

#include <string>
#include <vector>

// Results of CountFileSpecs below zero.
inline constexpr int kFileSpecsLineBreakInQuotes = -1;
inline constexpr int kFileSpecsUnbalancedQuotes = -2;

// The number of specifications in text; kFileSpecsLineBreakInQuotes when an LF occurs inside
// quotes, kFileSpecsUnbalancedQuotes when the text ends inside them.
int CountFileSpecs(const std::string& text);

// The specifications of text with their quotes removed, in order. False when there are more than
// count of them or a quote is left open.
bool SplitFileSpecs(const std::string& text, int count, std::vector<std::string>& out);
