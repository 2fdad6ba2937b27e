// The report of one file for people: the result line, then the signature and who stands behind it.
#pragma once

#include <string>

#include "verify/cli/file_verdict.h"

std::string textReport(const FileVerdict& verdict);

// Text from a file (or a file name) made safe for a terminal, on one line.
std::string printableText(const std::string& text);
