// The few settings of the windowed signer that the console signer reads and writes.
#pragma once

#include <cstdint>
#include <string>

struct CliSettings {
    std::string defZipKeyFile;  // DefZIPKeyFile
    std::string unnotaName;     // UnnotaName
    std::string unnotaXInfo;    // UnnotaXInfo
    std::string tempDir;        // TempDir
};

// Reads the four text settings; any that is missing or not a plain string stays empty.
CliSettings readCliSettings();

// The serial number for the next document: the stored SerialNumber, or 1 when none is stored.
int32_t readSerialNumber();
// Stores SerialNumber; false when the store cannot be written.
bool writeSerialNumber(int32_t serial);
