/*
 * Turns a test-vector file into a list of name-to-value maps: lines gather in one block, and a
 * blank line or the end of the file moves that block to the list.
 */
#include "tests/support/vectors.h"

#include <gtest/gtest.h>

#include <fstream>

std::vector<VectorBlock> readVectorFile(const std::string& name) {
    std::vector<VectorBlock> blocks;
    std::ifstream in(std::string(QVN_TEST_DATA) + "/" + name);
    EXPECT_TRUE(in.good()) << "cannot read test vectors " << name;
    VectorBlock block;
    std::string line;
    auto flush = [&] {
        // Several blank lines in a row therefore add no empty blocks.
        if (!block.empty()) blocks.push_back(block);
        block.clear();
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            flush();
            continue;
        }
        if (line[0] == '#') continue;
        size_t eq = line.find(" = ");
        if (eq == std::string::npos) continue;
        std::string value = line.substr(eq + 3);
        // The size test keeps a value that is one lone quote from counting as both its opening and
        // closing quote.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        block[line.substr(0, eq)] = value;
    }
    flush();
    return blocks;
}
