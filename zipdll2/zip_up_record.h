// The parameter record of DllZipUpFiles, as the windowed signer fills it. On the 32-bit Windows
// build every address is 4 bytes wide and the record is 144 bytes with each field at the offset
// named beside it; natively the same fields hold native addresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The calling convention of the library's exports and of the message callback (WINAPI).
#if defined(_WIN32) && defined(__i386__)
#define ZIPDLL_API __stdcall
#else
#define ZIPDLL_API
#endif

// Called once per message: (0, length of text, zero-terminated text). The return value is ignored.
using ZipMessageCallback = int(ZIPDLL_API*)(int, int, const char*);

struct ZipUpRecord {
    ZipMessageCallback messageCallback;  // 0x00
    int32_t unused04;                    // 0x04
    int32_t unused08;                    // 0x08
    FILE* messageStream;                 // 0x0C: accepted and left alone
    int32_t unused10[4];                 // 0x10 to 0x1C
    int32_t unused20[10];                // 0x20 to 0x44
    char levelDigit;                     // 0x48: '0' to '9'; anything else means '6'
    char unused49[3];
    int32_t unused4C[3];      // 0x4C to 0x54
    int32_t recurse;          // 0x58: 1 searches sub-folders
    int32_t unused5C[8];      // 0x5C to 0x78
    char dateText[8];         // 0x7C: "010270", not used by this writer
    int32_t specCount;        // 0x84
    const char* archivePath;  // 0x88
    char** specs;             // 0x8C: specCount zero-terminated file specifications
};

// Builds the archive the record describes. Returns one of the kZip... results of zip_writer.h.
int zipUpFiles(const ZipUpRecord& record);
// 1 asks a running zipUpFiles to stop as soon as it can; 0 clears the request.
void setZipAbort(int flag);

#if defined(_WIN32) && defined(__i386__)
// The windowed signer and any caller built for the original library fill the record by offset.
static_assert(sizeof(ZipUpRecord) == 144);
static_assert(offsetof(ZipUpRecord, messageCallback) == 0x00);
static_assert(offsetof(ZipUpRecord, unused08) == 0x08);
static_assert(offsetof(ZipUpRecord, messageStream) == 0x0C);
static_assert(offsetof(ZipUpRecord, unused10) == 0x10);
static_assert(offsetof(ZipUpRecord, unused20) == 0x20);
static_assert(offsetof(ZipUpRecord, levelDigit) == 0x48);
static_assert(offsetof(ZipUpRecord, unused4C) == 0x4C);
static_assert(offsetof(ZipUpRecord, recurse) == 0x58);
static_assert(offsetof(ZipUpRecord, unused5C) == 0x5C);
static_assert(offsetof(ZipUpRecord, dateText) == 0x7C);
static_assert(offsetof(ZipUpRecord, specCount) == 0x84);
static_assert(offsetof(ZipUpRecord, archivePath) == 0x88);
static_assert(offsetof(ZipUpRecord, specs) == 0x8C);
#endif
