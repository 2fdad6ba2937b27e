#include "signer/filter_file.h"

#include <cstdio>
#include <cstring>

FileFilterList defaultFileFilters() {
    FileFilterList filters{};
    static const char kDefault[] = "All Files (*)\0*";  // the array's own zero ends the pattern
    std::memcpy(filters.data(), kDefault, sizeof kDefault);
    return filters;
}

FileFilterList readFilterFile(const std::string& path) {
    FileFilterList filters{};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return defaultFileFilters();
    size_t got = std::fread(filters.data(), 1, filters.size(), file);
    std::fclose(file);
    if (got < filters.size()) return defaultFileFilters();
    // The block must end in two zeros whatever the file held, so its strings always end.
    filters[kFileFilterListSize - 2] = 0;
    filters[kFileFilterListSize - 1] = 0;
    return filters;
}

bool writeFilterFile(const std::string& path, const FileFilterList& filters) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(filters.data(), 1, filters.size(), file) == filters.size();
    return std::fclose(file) == 0 && ok;
}
