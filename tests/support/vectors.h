// Reader of test-vector files: blocks of "Name = value" lines separated by blank lines, "#"
// comments. Values in double quotes are text; others are hexadecimal or plain words.
#pragma once

#include <map>
#include <string>
#include <vector>

using VectorBlock = std::map<std::string, std::string>;

// The blocks of QVN_TEST_DATA/<name>; fails the current test when the file cannot be read.
std::vector<VectorBlock> readVectorFile(const std::string& name);
