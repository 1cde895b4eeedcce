# Runs after a test program is built: lists its test suites and writes the CTest file that
# registers one test per suite, each running all of that suite's tests in one process (a
# process start under the sanitizers costs more than most tests).
# In: TEST_PROGRAM, LAYER (the name prefix), OUTPUT, WINDOW_RUNNER (optional).
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0 "${TEST_PROGRAM}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_PROGRAM} failed (${status}):\n${errors}")
endif()

# A parameter printed after a test name may hold anything: keep list separators out of it.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(line MATCHES "^  [A-Za-z0-9_/]" AND suite)
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()

set(content "# Written by gtest_suites.cmake from ${TEST_PROGRAM} --gtest_list_tests.\n")
foreach(suite IN LISTS suites)
  set(name "${LAYER}.${suite}")
  # Generous limits, there to end a hang: a window test can take half a minute on a busy machine.
  if(suite MATCHES "_GL$")
    math(EXPR timeout "120 + 90 * ${count_${suite}}")
    set(labels "gl")
  else()
    math(EXPR timeout "60 + 30 * ${count_${suite}}")
    set(labels "plain")
  endif()
  # A window suite runs on an X server of its own (WINDOW_RUNNER), so parallel suites never share
  # a pointer or a keyboard focus.
  set(command "[==[${TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==]")
  if(labels STREQUAL "gl" AND WINDOW_RUNNER)
    set(command "[==[${WINDOW_RUNNER}]==] ${command}")
  endif()
  string(APPEND content
    "add_test([==[${name}]==] ${command})\n"
    "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${timeout} LABELS ${labels}"
    " ENVIRONMENT \"\${ferrowyn_test_env}\"\n"
    # A skipped test marks its suite skipped, so a run can tell.
    "  SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
endforeach()
file(WRITE "${OUTPUT}.new" "${content}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
