# Project-wide compiler settings: strict warnings, errors on warnings, and the sanitizers on request.
add_compile_options(
  $<$<COMPILE_LANGUAGE:C,CXX>:-Wall>
  $<$<COMPILE_LANGUAGE:C,CXX>:-Wextra>
  $<$<COMPILE_LANGUAGE:C,CXX>:-Werror>
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
  $<$<COMPILE_LANGUAGE:C,CXX>:-Wshadow>)

if(QVN_WINDOWS)
  # No DLLs beside the programs: the C++ runtime and winpthread go into each binary.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501 WINVER=0x0501)
endif()

if(QVN_SANITIZE AND NOT QVN_WINDOWS)
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=address,undefined>
                      $<$<COMPILE_LANGUAGE:C,CXX>:-fno-sanitize-recover=undefined>
                      $<$<COMPILE_LANGUAGE:C,CXX>:-fno-omit-frame-pointer>)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QVN_FUZZ AND NOT QVN_WINDOWS)
  # The fuzz build instruments the libraries (tests/fuzz), so every program linking them needs the
  # sanitizer runtimes too.
  add_link_options(-fsanitize=fuzzer-no-link,address,undefined)
endif()
