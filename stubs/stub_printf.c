/* The C++ headers route printf through MinGW's own formatter, tens of kilobytes with its
   floating-point support. The core's few messages need nothing beyond the C runtime's. */
#include <stdarg.h>
#include <stdio.h>

int __mingw_vfprintf(FILE* stream, const char* format, va_list arguments) {
    return vfprintf(stream, format, arguments);
}
