// Scratch folders for tests, and a private settings store per test program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Gives the test program a scratch folder of its own and, in native builds, a settings file of its
// own, so test programs running side by side never share state. Removed at the end.
class ScratchEnvironment : public testing::Environment {
  public:
    void SetUp() override;
    void TearDown() override;
};

// A fresh empty folder for the current test, ending with a separator.
std::string scratchFolder();

// Whole-file helpers.
std::vector<uint8_t> readFileBytes(const std::string& path);
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeFileText(const std::string& path, const std::string& text);
std::string readFileText(const std::string& path);
