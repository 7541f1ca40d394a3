# engine_test_suites(target AREA area WORKING_DIRECTORY dir TIMEOUT seconds PER_CASE seconds):
# one ctest test per GoogleTest suite of a test executable. "<area>/<Suite>" runs
# "<executable> --gtest_filter=<Suite>.*", so a process starts the program (SDL and the GL
# driver, the better part of a short case's time) once for the suite instead of once per
# case. GoogleTest's output names each failing case ("[  FAILED  ] Suite.Case").
#
# A suite whose name ends in "Isolated" keeps a process per case, "<area>/<Suite>.<Case>":
# for cases that leave the process changed for the next one.
#
# Its time limit is TIMEOUT plus PER_CASE for each case it runs. The list is read when ctest
# runs (the executable's --gtest_list_tests) and read again after the executable changed.
set(_ENGINE_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(engine_test_suites target)
  cmake_parse_arguments(ARG "" "AREA;WORKING_DIRECTORY;TIMEOUT;PER_CASE" "" ${ARGN})
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites)
  string(CONCAT content
    "if(EXISTS [==[$<TARGET_FILE:${target}>]==])\n"
    "  if(NOT EXISTS [==[${base}.cmake]==] OR\n"
    "     NOT [==[${base}.cmake]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR\n"
    "     NOT [==[${base}.cmake]==] IS_NEWER_THAN [==[${_ENGINE_TEST_SUITES_SCRIPT}]==] OR\n"
    "     NOT [==[${base}.cmake]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include([==[${_ENGINE_TEST_SUITES_SCRIPT}]==])\n"
    "    engine_write_test_suites([==[$<TARGET_FILE:${target}>]==] [==[${ARG_AREA}]==]\n"
    "      [==[${ARG_WORKING_DIRECTORY}]==] ${ARG_TIMEOUT} ${ARG_PER_CASE} [==[${base}.cmake]==])\n"
    "  endif()\n"
    "  include([==[${base}.cmake]==])\n"
    "else()\n"
    "  add_test([==[${ARG_AREA}/NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# Runs inside ctest: lists the executable's suites and writes their add_test lines to out.
function(engine_write_test_suites executable area directory timeout per_case out)
  execute_process(COMMAND "${executable}" --gtest_list_tests WORKING_DIRECTORY "${directory}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 300)
  if(NOT status EQUAL 0)
    # A test that fails with the reason, rather than a suite that silently vanishes.
    string(REPLACE "\n" " " errors "${errors}")
    file(WRITE "${out}"
      "add_test([==[${area}/LISTING_FAILED]==] [==[${CMAKE_COMMAND}]==] -E echo\n"
      "  [==[${executable} --gtest_list_tests: ${status} ${errors}]==])\n"
      "set_tests_properties([==[${area}/LISTING_FAILED]==] PROPERTIES WILL_FAIL TRUE)\n")
    return()
  endif()
  # No suite or case name holds ";", but the comments on parameters may.
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "^DISABLED_|/DISABLED_")
        set(suite "")
      else()
        list(APPEND suites "${suite}")
        set(cases_${suite} "")
      endif()
    elseif(suite AND line MATCHES "^  ([^ #]+)")
      set(case "${CMAKE_MATCH_1}")
      if(NOT case MATCHES "^DISABLED_")
        list(APPEND cases_${suite} "${case}")
      endif()
    endif()
  endforeach()
  set(script "")
  foreach(suite IN LISTS suites)
    list(LENGTH cases_${suite} count)
    if(count EQUAL 0)
      continue()
    endif()
    if(suite MATCHES "Isolated$")
      foreach(case IN LISTS cases_${suite})
        _engine_suite_test(script "${area}/${suite}.${case}" "${suite}.${case}" 1)
      endforeach()
    else()
      _engine_suite_test(script "${area}/${suite}" "${suite}.*" ${count})
    endif()
  endforeach()
  file(WRITE "${out}" "${script}")
endfunction()

macro(_engine_suite_test script name filter count)
  math(EXPR limit "${timeout} + ${per_case} * ${count}")
  string(APPEND ${script}
    "add_test([==[${name}]==] [==[${executable}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${directory}]==] TIMEOUT ${limit})\n")
endmacro()
