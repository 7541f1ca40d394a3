# engine_library(name [RECURSE] DEPS ... [PRIVATE_DEPS ...]): one static library per folder,
# made of every .cpp in it. DEPS are what its headers need (passed on to its users);
# PRIVATE_DEPS only its sources (users link them but see none of their headers' settings).
# A folder with no sources yet is an interface library so dependants still link.
function(engine_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    # The fuzz harnesses steer by the coverage of the engine's code; the tests built in the
    # same tree have no use for it.
    if(ENGINE_FUZZ)
      target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PUBLIC_DEPS})
  endif()
endfunction()
