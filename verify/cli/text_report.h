// The report of one file for people: the result line, then the signature and who stands behind it.
#pragma once

#include <string>

#include "verify/cli/verdict.h"

std::string textReport(const FileVerdict& verdict);
