/*
 * Declares the conversions between bytes and hex text for tests.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> fromHex(const std::string& hex);
std::string toHex(const uint8_t* bytes, size_t count);  // lower case
