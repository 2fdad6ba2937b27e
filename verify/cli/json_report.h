// The report of one file for programs: one JSON object on one line. The schema is documented in
// the README; fields are only ever added to it.
#pragma once

#include <string>

#include "verify/cli/file_verdict.h"

std::string jsonReport(const FileVerdict& verdict);

// A JSON string literal of text: valid UTF-8 passes, any other byte stands for the Latin-1
// character of its value.
std::string jsonString(const std::string& text);
