/*
 * Loads a DLL at run time and finds its exports by name; both functions return null on failure.
 */
#include <windows.h>

#include "platform/library.h"

namespace platform {

void* loadLibrary(const std::string& path) {
    return reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
}

void* findSymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace platform
