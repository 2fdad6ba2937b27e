// An in-memory stand-in for the few Win32 functions the stubs' archive reader calls, so that the
// reader can be fuzzed natively. Files and folders live in a table of their own; paths compare as
// Windows compares them (without regard to case, trailing dots and blanks dropped from each part).
// The checks a fuzz target makes are in stub_file_system.h.
#pragma once

#include <stddef.h>
#include <stdint.h>

#define WINAPI
#define MAX_PATH 260
#define TRUE 1
#define FALSE 0
#define CP_ACP 0
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 8
#define WC_NO_BEST_FIT_CHARS 0x400
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 1
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define FILE_BEGIN 0
#define NO_ERROR 0
#define MOVEFILE_REPLACE_EXISTING 1
#define STD_ERROR_HANDLE ((DWORD)-12)
#define ATTACH_PARENT_PROCESS ((DWORD)-1)
#define MB_OK 0
#define MB_ICONWARNING 0x30

typedef int BOOL;
typedef unsigned int UINT;
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef int32_t LONG;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef wchar_t WCHAR;
typedef void* HANDLE;
typedef void* HWND;
typedef struct {
    DWORD dwLowDateTime, dwHighDateTime;
} FILETIME;
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

HANDLE CreateFileA(LPCSTR, DWORD, DWORD, void*, DWORD, DWORD, HANDLE);
BOOL ReadFile(HANDLE, void*, DWORD, DWORD*, void*);
BOOL WriteFile(HANDLE, const void*, DWORD, DWORD*, void*);
BOOL CloseHandle(HANDLE);
DWORD GetFileSize(HANDLE, DWORD*);
DWORD SetFilePointer(HANDLE, LONG, LONG*, DWORD);
DWORD GetLastError();
BOOL DeleteFileA(LPCSTR);
BOOL MoveFileExA(LPCSTR, LPCSTR, DWORD);
UINT GetTempFileNameA(LPCSTR, LPCSTR, UINT, LPSTR);
DWORD GetFileAttributesA(LPCSTR);
BOOL SetFileAttributesA(LPCSTR, DWORD);
BOOL CreateDirectoryA(LPCSTR, void*);
BOOL RemoveDirectoryA(LPCSTR);
BOOL SetFileTime(HANDLE, const FILETIME*, const FILETIME*, const FILETIME*);
BOOL DosDateTimeToFileTime(WORD, WORD, FILETIME*);
BOOL LocalFileTimeToFileTime(const FILETIME*, FILETIME*);
UINT GetACP();
int MultiByteToWideChar(UINT, DWORD, LPCSTR, int, WCHAR*, int);
int WideCharToMultiByte(UINT, DWORD, const WCHAR*, int, LPSTR, int, LPCSTR, BOOL*);
LPSTR GetCommandLineA();
DWORD GetModuleFileNameA(void*, LPSTR, DWORD);
DWORD GetFullPathNameA(LPCSTR, DWORD, LPSTR, LPSTR*);
HANDLE GetStdHandle(DWORD);
BOOL AttachConsole(DWORD);
int MessageBoxA(HWND, LPCSTR, LPCSTR, UINT);
int lstrcmpiA(LPCSTR, LPCSTR);
