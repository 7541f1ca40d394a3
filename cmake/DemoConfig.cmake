# engine_demo_config(bundled): the sample configuration `bundled` beside the program, in the
# build tree's top folder, where the program looks for demo.cfg. Once there it is the user's: a
# later run of CMake (a new source file, a pull) or of the build leaves their edits alone;
# deleting it brings the bundled one back at the next build. The build's step is the target
# demo_config, without outputs and run every time: as the output of a rule, the file would be
# deleted by a "clean", edits and all.
set(_ENGINE_RESTORE_DEMO_CONFIG ${CMAKE_CURRENT_LIST_DIR}/RestoreDemoConfig.cmake)

function(engine_demo_config bundled)
  if(NOT EXISTS ${CMAKE_BINARY_DIR}/demo.cfg)
    configure_file(${bundled} ${CMAKE_BINARY_DIR}/demo.cfg COPYONLY)
  endif()
  add_custom_target(demo_config ALL
    COMMAND ${CMAKE_COMMAND} -DFROM=${bundled} -DTO=${CMAKE_BINARY_DIR}/demo.cfg -P ${_ENGINE_RESTORE_DEMO_CONFIG}
    COMMENT "demo.cfg beside the program")
endfunction()
