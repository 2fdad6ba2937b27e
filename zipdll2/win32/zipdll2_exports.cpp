// The exports of zipdll2.dll: undecorated names (zipdll2.def), the WINAPI convention.
#include "zipdll2/zip_up_record.h"

extern "C" int ZIPDLL_API DllZipUpFiles(ZipUpRecord* record) {
    if (record == nullptr) return 16;
    return zipUpFiles(*record);
}

extern "C" int ZIPDLL_API setZIPabort(int flag) {
    setZipAbort(flag);
    return 0;
}
