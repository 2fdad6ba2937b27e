/*
 * Loads shared libraries with their symbols resolved at once and kept out of the global scope;
 * null means failure.
 */
#include <dlfcn.h>

#include "platform/library.h"

namespace platform {

void* loadLibrary(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* findSymbol(void* library, const char* name) { return dlsym(library, name); }

}  // namespace platform
