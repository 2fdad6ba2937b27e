/*
 * Supplies the table of two library entry points, filled on the first successful call and shared
 * by all later callers. On Windows they are looked up by name in the loaded DLL; elsewhere they
 * are thin wrappers round the linked-in writer.
 */
#include "packaging/zip_library.h"

#if defined(_WIN32)
#include "platform/library.h"
#endif

namespace {

#if !defined(_WIN32)
// A null record yields 16 without reaching the writer.
int ZIPDLL_API linkedZipUpFiles(ZipUpRecord* record) { return record ? zipUpFiles(*record) : 16; }
int ZIPDLL_API linkedSetAbort(int flag) {
    setZipAbort(flag);
    return 0;
}
#endif

}  // namespace

const ZipLibrary* zipLibrary(const std::string& programFolder) {
    static ZipLibrary library;
    static bool ready = false;
    if (ready) return &library;
#if defined(_WIN32)
    void* module = platform::loadLibrary(programFolder + kZipLibraryName);
    if (module == nullptr) return nullptr;
    library.DllZipUpFiles = reinterpret_cast<decltype(library.DllZipUpFiles)>(
        platform::findSymbol(module, "DllZipUpFiles"));
    library.setZIPabort = reinterpret_cast<decltype(library.setZIPabort)>(
        platform::findSymbol(module, "setZIPabort"));
    if (library.DllZipUpFiles == nullptr || library.setZIPabort == nullptr) return nullptr;
#else
    (void)programFolder;
    library.DllZipUpFiles = linkedZipUpFiles;
    library.setZIPabort = linkedSetAbort;
#endif
    // Set only once both entry points are there, so a failed load is tried again on the next call.
    ready = true;
    return &library;
}
