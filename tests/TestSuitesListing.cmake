# How cmake/TestSuites.cmake turns a test executable's list into ctest tests: a test per suite,
# a test per case for a suite ending in "Isolated", disabled cases and suites left out, typed
# and parameterised suites kept whole with their comments ignored.
# Run as: cmake -DWORK=<scratch folder> -P TestSuitesListing.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/TestSuites.cmake)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# A stand-in for a test executable that answers --gtest_list_tests.
file(WRITE "${WORK}/list.txt"
  "PlainSuite.\n  One\n  DISABLED_Two\n  Three\n"
  "StartupIsolated.\n  First\n  Second\n"
  "DISABLED_Skipped.\n  Any\n"
  "Typed/0.  # TypeParam = std::pair<int, char>\n  Works\n"
  "Params/ValueTest.\n  Case/0  # GetParam() = 1;  2\n  Case/1  # GetParam() = 2\n")
file(WRITE "${WORK}/fake_test" "#!/bin/sh\ncat '${WORK}/list.txt'\n")
file(CHMOD "${WORK}/fake_test" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
engine_write_test_suites("${WORK}/fake_test" area "${WORK}" 100 10 "${WORK}/tests.cmake")
file(READ "${WORK}/tests.cmake" written)
file(REMOVE_RECURSE "${WORK}")

set(expected "")
foreach(test "area/PlainSuite|PlainSuite.*|120" "area/StartupIsolated.First|StartupIsolated.First|110"
             "area/StartupIsolated.Second|StartupIsolated.Second|110" "area/Typed/0|Typed/0.*|110"
             "area/Params/ValueTest|Params/ValueTest.*|120")
  string(REPLACE "|" ";" parts "${test}")
  list(GET parts 0 name)
  list(GET parts 1 filter)
  list(GET parts 2 limit)
  string(APPEND expected
    "add_test([==[${name}]==] [==[${WORK}/fake_test]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORK}]==] TIMEOUT ${limit})\n")
endforeach()
if(NOT written STREQUAL expected)
  message(FATAL_ERROR "the suites' tests differ; expected:\n${expected}\nwritten:\n${written}")
endif()
