# The program started where no demo.cfg lies beside it: it reports the missing file and ends
# cleanly (exit 0), also in a sanitizer build, whose leak check runs at that exit.
# Run as: cmake -DDEMO=<path of demo> -DWORK=<scratch folder> -P DemoWithoutConfig.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${DEMO}" DESTINATION "${WORK}")
get_filename_component(name "${DEMO}" NAME)
execute_process(COMMAND "${WORK}/${name}" WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 60)
file(REMOVE_RECURSE "${WORK}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "demo without demo.cfg exited with ${result}:\n${output}")
endif()
if(NOT output MATCHES "IniFile::loadIniFile - file not found:")
  message(FATAL_ERROR "demo without demo.cfg did not report it:\n${output}")
endif()
