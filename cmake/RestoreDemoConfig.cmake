# Run by every build (cmake -DFROM=<the bundled demo.cfg> -DTO=<the one beside the program>
# -P RestoreDemoConfig.cmake): a missing demo.cfg beside the program is the bundled one again;
# one that is there, edited or not, is the user's and stays as it is.
if(NOT EXISTS "${TO}")
  file(COPY_FILE "${FROM}" "${TO}")
  message(STATUS "demo.cfg was missing beside the program: the bundled one is back")
endif()
