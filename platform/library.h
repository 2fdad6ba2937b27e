// Components loaded by name while the program runs.
#pragma once

#include <string>

namespace platform {

// Loads the library at path; null when it cannot be loaded. Libraries stay loaded until exit.
void* loadLibrary(const std::string& path);
// The address of an exported name, or null.
void* findSymbol(void* library, const char* name);

}  // namespace platform
