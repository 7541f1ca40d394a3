# The configuration beside the program is the user's once it is there: configures a scratch
# tree of the project, edits its demo.cfg as a user would, configures again (as a new source
# file or a pull makes the build do) and builds, and checks the edit is still there; then
# deletes it and builds, and checks the bundled one is back.
# Run with -DSOURCE=<project> -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
file(READ ${SOURCE}/data/demo.cfg bundled)
foreach(round 1 2)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G Ninja -DENGINE_TESTS=OFF
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring failed: ${errors}")
  endif()
  if(round EQUAL 1)
    file(READ ${WORK}/demo.cfg copied)
    if(NOT copied STREQUAL bundled)
      message(FATAL_ERROR "the first configure did not copy the bundled demo.cfg")
    endif()
    file(APPEND ${WORK}/demo.cfg "mode 5\n")
  endif()
endforeach()
file(READ ${WORK}/demo.cfg kept)
if(NOT kept MATCHES "\nmode 5\n$")
  message(FATAL_ERROR "a second configure replaced the user's demo.cfg")
endif()

# The build's own step (the whole build would build the program and the data set too).
function(build_config what)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target demo_config
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "building ${what} failed: ${output}${errors}")
  endif()
endfunction()
build_config("with an edited demo.cfg")
file(READ ${WORK}/demo.cfg kept)
if(NOT kept MATCHES "\nmode 5\n$")
  message(FATAL_ERROR "a build replaced the user's demo.cfg")
endif()
file(REMOVE ${WORK}/demo.cfg)
build_config("without demo.cfg")
if(NOT EXISTS ${WORK}/demo.cfg)
  message(FATAL_ERROR "a build left demo.cfg missing")
endif()
file(READ ${WORK}/demo.cfg restored)
if(NOT restored STREQUAL bundled)
  message(FATAL_ERROR "a build did not bring the bundled demo.cfg back")
endif()
file(REMOVE_RECURSE ${WORK})
