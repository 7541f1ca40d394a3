# The configuration beside the program is the user's once it is there: configures a scratch
# project that places demo.cfg as the engine's does (cmake/DemoConfig.cmake, with the bundled
# file) and nothing else, so no compiler is looked for and nothing is built; edits its
# demo.cfg as a user would, configures again (as a new source file or a pull makes the build
# do) and runs the build's step, and checks the edit is still there; then deletes it, runs the
# step, and checks the bundled one is back.
# Run with -DSOURCE=<project> -DWORK=<scratch folder> -DGENERATOR=<CMake generator>.
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/source/CMakeLists.txt
  "cmake_minimum_required(VERSION 3.25)\n"
  "project(demo_config_kept NONE)\n"
  "include([==[${SOURCE}/cmake/DemoConfig.cmake]==])\n"
  "engine_demo_config([==[${SOURCE}/data/demo.cfg]==])\n")
set(tree ${WORK}/build)
file(READ ${SOURCE}/data/demo.cfg bundled)
foreach(round 1 2)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/source -B ${tree} -G ${GENERATOR}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring failed: ${errors}")
  endif()
  if(round EQUAL 1)
    file(READ ${tree}/demo.cfg copied)
    if(NOT copied STREQUAL bundled)
      message(FATAL_ERROR "the first configure did not copy the bundled demo.cfg")
    endif()
    file(APPEND ${tree}/demo.cfg "mode 5\n")
  endif()
endforeach()
file(READ ${tree}/demo.cfg kept)
if(NOT kept MATCHES "\nmode 5\n$")
  message(FATAL_ERROR "a second configure replaced the user's demo.cfg")
endif()

function(build_config what)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${tree} --target demo_config
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "building ${what} failed: ${output}${errors}")
  endif()
endfunction()
build_config("with an edited demo.cfg")
file(READ ${tree}/demo.cfg kept)
if(NOT kept MATCHES "\nmode 5\n$")
  message(FATAL_ERROR "a build replaced the user's demo.cfg")
endif()
file(REMOVE ${tree}/demo.cfg)
build_config("without demo.cfg")
if(NOT EXISTS ${tree}/demo.cfg)
  message(FATAL_ERROR "a build left demo.cfg missing")
endif()
file(READ ${tree}/demo.cfg restored)
if(NOT restored STREQUAL bundled)
  message(FATAL_ERROR "a build did not bring the bundled demo.cfg back")
endif()
file(REMOVE_RECURSE ${WORK})
