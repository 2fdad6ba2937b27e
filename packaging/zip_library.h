// The ZIP-writing library as the windowed signer uses it: on Windows zipdll2.dll, loaded from the
// program's own folder when first needed; natively the same writer, linked in.
#pragma once

#include <string>

#include "zipdll2/zip_up_record.h"

struct ZipLibrary {
    int(ZIPDLL_API* DllZipUpFiles)(ZipUpRecord* record) = nullptr;
    int(ZIPDLL_API* setZIPabort)(int flag) = nullptr;
};

inline constexpr char kZipLibraryName[] = "zipdll2.dll";

// The library, loaded once from programFolder (ending with a separator); null when it is missing
// or lacks one of its entry points.
const ZipLibrary* zipLibrary(const std::string& programFolder);
