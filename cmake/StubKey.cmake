# The key that enciphers the stubs "sfx.bin" and "sfi.bin" at build time and that vanemark uses to
# decipher them: a build setting, never a constant in the code.
include_guard(GLOBAL)
set(QVN_STUB_KEY "3A7C91E04B6D28F5" CACHE STRING
    "Key of the enciphered self-extractor and self-installer stubs: 16 hexadecimal digits")
if(NOT QVN_STUB_KEY MATCHES "^[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]$")
  message(FATAL_ERROR "QVN_STUB_KEY must be 16 hexadecimal digits, not \"${QVN_STUB_KEY}\"")
endif()
