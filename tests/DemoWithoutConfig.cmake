# The program started where no demo.cfg lies beside it: it reports the missing file on stderr
# and ends in order with the exit status of a fatal error (1), also in a sanitizer build,
# whose leak check runs at that exit.
# Run as: cmake -DDEMO=<path of demo> -DWORK=<scratch folder> -P DemoWithoutConfig.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${DEMO}" DESTINATION "${WORK}")
get_filename_component(name "${DEMO}" NAME)
execute_process(COMMAND "${WORK}/${name}" WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 240)
file(REMOVE_RECURSE "${WORK}")
if(NOT result EQUAL 1)
  message(FATAL_ERROR "demo without demo.cfg exited with ${result}:\n${output}${errors}")
endif()
if(NOT errors MATCHES "IniFile::loadIniFile - file not found:")
  message(FATAL_ERROR "demo without demo.cfg did not report it on stderr:\n${output}${errors}")
endif()
# The debug lines that follow (every key missing) are the log's, not the terminal's.
if(errors MATCHES "IniFile::searchEntry")
  message(FATAL_ERROR "demo without demo.cfg wrote its debug output to stderr:\n${errors}")
endif()
