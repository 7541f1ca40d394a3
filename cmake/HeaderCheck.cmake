# Every engine header compiles alone: one generated source per header that includes just it,
# compiled by the target header_check (not part of the default build; the test
# headers_compile_alone builds it).
set(header_check_folders platform core render scene effects app production remix modes main)
set(header_check_sources)
foreach(folder ${header_check_folders})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  foreach(header ${headers})
    string(REGEX REPLACE "\\.h$" ".cpp" generated ${CMAKE_BINARY_DIR}/header_check/${header})
    file(GENERATE OUTPUT ${generated} CONTENT "#include \"${header}\"\n")
    list(APPEND header_check_sources ${generated})
  endforeach()
endforeach()
add_library(header_check OBJECT EXCLUDE_FROM_ALL ${header_check_sources})
# Whether a header compiles alone is a question for the compiler's front end: no code is made.
target_compile_options(header_check PRIVATE -fsyntax-only)
# The libraries give the include path; the platform's own headers see its third-party ones.
target_link_libraries(header_check PRIVATE modes remix production app effects scene render core platform
                      PkgConfig::SDL2 PkgConfig::EPOXY PkgConfig::VORBISFILE PkgConfig::VORBISENC
                      PkgConfig::VORBISCODEC PkgConfig::RTMIDI PkgConfig::IMGUI)
add_test(NAME headers_compile_alone COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target header_check)
