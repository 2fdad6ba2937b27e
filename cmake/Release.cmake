# The Windows release: "data.sz" (the product's files for the installer) and the folder a user
# downloads, build/win32/release/ with setup.exe, data.sz and UninstallQVN.exe, all programs
# stripped, plus a zipped copy named with the version. Parts that other folders build (the ZIP
# writer, the stubs, the help file, the user's guide) go in when they exist.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(QVN_PRODUCT_VERSION ${PROJECT_VERSION})
# The ReadMe names the version.
configure_file(${CMAKE_SOURCE_DIR}/install/payload/ReadMe.txt ${CMAKE_BINARY_DIR}/ReadMe.txt @ONLY)
set(release ${CMAKE_BINARY_DIR}/release)
set(bin ${CMAKE_BINARY_DIR}/bin)
set(payload_script ${CMAKE_SOURCE_DIR}/install/payload/make_payload.py)
find_program(QVN_STRIP NAMES i686-w64-mingw32-strip strip REQUIRED)

set(members
  "vanemark.exe=$<TARGET_FILE:vanemark>"
  "vanecli.exe=$<TARGET_FILE:vanecli>"
  "vanesign.exe=$<TARGET_FILE:vanesign>"
  "vaneverify.exe=$<TARGET_FILE:vaneverify>"
  "vanecheck.exe=$<TARGET_FILE:vanecheck>"
  "maker-notary.txt=${bin}/maker-notary.txt"
  "ReadMe.txt=${CMAKE_BINARY_DIR}/ReadMe.txt")
set(payload_deps vanemark vanecli vanesign vaneverify vanecheck)
if(TARGET zipdll2)
  list(APPEND members "zipdll2.dll=$<TARGET_FILE:zipdll2>")
  list(APPEND payload_deps zipdll2)
else()
  list(APPEND members "?zipdll2.dll=${bin}/zipdll2.dll")
endif()
# The stubs land beside the programs, where the signer reads them.
foreach(stub IN ITEMS sfx sfi)
  list(APPEND members "?${stub}.bin=${bin}/${stub}.bin")
  foreach(t IN ITEMS stubs ${stub} ${stub}_bin ${stub}_stub)
    if(TARGET ${t})
      list(APPEND payload_deps ${t})
    endif()
  endforeach()
endforeach()
file(GLOB_RECURSE guide_sources ${CMAKE_SOURCE_DIR}/signer/vanemark.html ${CMAKE_SOURCE_DIR}/signer/*/vanemark.html
  ${CMAKE_SOURCE_DIR}/doc/vanemark.html ${CMAKE_SOURCE_DIR}/docs/vanemark.html)
list(JOIN guide_sources "|" guide_paths)
list(APPEND members "?vanemark.html=${bin}/vanemark.html|${guide_paths}")
list(APPEND members "?vanemark.hlp=${bin}/vanemark.hlp|${CMAKE_SOURCE_DIR}/signer/help/vanemark.hlp")

add_custom_target(payload ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${release}
  COMMAND Python3::Interpreter ${payload_script} ${release}/data.sz ${QVN_STRIP} ${members}
  DEPENDS ${payload_script} ${CMAKE_BINARY_DIR}/ReadMe.txt
  COMMENT "Packing data.sz"
  VERBATIM)
add_dependencies(payload ${payload_deps})

set(release_zip ${CMAKE_BINARY_DIR}/QuorvaneFileSigner-${QVN_PRODUCT_VERSION}-win32.zip)
add_custom_target(release ALL
  COMMAND ${QVN_STRIP} -o ${release}/setup.exe $<TARGET_FILE:setup>
  COMMAND ${QVN_STRIP} -o ${release}/UninstallQVN.exe $<TARGET_FILE:UninstallQVN>
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/install/payload/zip_release.py ${release}
    QuorvaneFileSigner-${QVN_PRODUCT_VERSION} ${release_zip}
  COMMENT "Release folder ${release} and ${release_zip}"
  VERBATIM)
add_dependencies(release payload setup UninstallQVN)
