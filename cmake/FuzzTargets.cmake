# What a fuzz target links besides its own source: the fuzz build (tests/fuzz) and the test run's
# replay of the targets' seeds (tests/) take the same set.
set(QVN_FUZZ_LIBRARIES qvnweb qvnidentry qvnidserver qvnidservice qvninstall qvnsetup qvnsigner
  qvnpackaging qvnapp qvncli qvnverify qvnverifycli)

# The stubs' reader is Win32 code: natively it runs over an in-memory stand-in for the few Win32
# functions it calls.
set(QVN_FUZZ_STUB_SOURCES
  ${CMAKE_SOURCE_DIR}/stubs/stub_zip.cpp ${CMAKE_SOURCE_DIR}/stubs/stub_file.cpp
  ${CMAKE_SOURCE_DIR}/stubs/stub_options.cpp ${CMAKE_SOURCE_DIR}/stubs/stub_report.cpp
  ${CMAKE_SOURCE_DIR}/stubs/stub_command_line.cpp
  ${CMAKE_SOURCE_DIR}/tests/fuzz/stub_win32/fake_win32.cpp)

# qvn_link_fuzz_target(target name): links the target built from fuzz/<name>.cpp.
function(qvn_link_fuzz_target target name)
  target_link_libraries(${target} PRIVATE qvncore)
  if(name STREQUAL fuzz_stub_archive)
    target_sources(${target} PRIVATE ${QVN_FUZZ_STUB_SOURCES})
    target_include_directories(${target} BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz/stub_win32)
    target_link_libraries(${target} PRIVATE qvnsetup)
  endif()
  foreach(lib IN LISTS QVN_FUZZ_LIBRARIES)
    if(TARGET ${lib})
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endforeach()
endfunction()
