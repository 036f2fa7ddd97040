# Run by ctest (not by the configure step): lists a GoogleTest program's tests and writes ctest tests
# that each run up to eight of its GoogleTest test suites in one process.
#
# Starting a test program costs far more than most of its tests: its shared libraries load, a GL
# suite makes its EGL display, and under the sanitizers the leak check at exit scans every library's
# data (about 0.3 CPU-s a process). One process per suite instead of one per test case cut the test
# run's CPU time by about two thirds, and eight suites to a process cut it by another quarter; a failure
# is reported under a name that holds its suite's (run the program with --gtest_filter for one case).
#
# Arguments, all given as variables by the include file vesk_add_test_suite generates:
#   EXECUTABLE, WORKING_DIRECTORY, SUFFIX (appended to each ctest name), ENVIRONMENT (VAR=value list),
#   TIMEOUT (seconds for the listing), OUTPUT (the file of add_test calls to write), PER_CASE_SUITES
#   (suites whose every test case becomes a ctest test of its own, "Suite.Case": suites of long cases,
#   such as whole-program runs, so that each case has a time limit to itself and the cases spread over
#   ctest's parallel slots). Such a case may take up to caseTimeout seconds, whatever default limit the
#   ctest command gives: a program run at the full screen size writing every frame takes minutes on a
#   loaded machine. SERIAL_SUITES: suites that run alone (RUN_SERIAL): peers on real time that the other
#   test programs' load and sockets must not disturb.
#   CASE_FIXTURES: cases of PER_CASE_SUITES that hand a later case what they left on disk, as "Suite.Case=NAME"
#   (the case sets the fixture NAME up: FIXTURES_SETUP) and "Suite.Case<NAME" (the case needs it: FIXTURES_REQUIRED),
#   so that ctest runs the setting case first, skips the others when it failed, and each stays a test of its own
#   under its own time limit.
# A program exits with 77 when every test it ran was skipped (tests/support/TestMain.cpp), which
# ctest reports as skipped.

set(caseTimeout 600)
set(suitesPerProcess 8)

function(vesk_write_test_groups)
    execute_process(
        COMMAND "${EXECUTABLE}" --gtest_list_tests
        WORKING_DIRECTORY "${WORKING_DIRECTORY}"
        TIMEOUT ${TIMEOUT}
        OUTPUT_VARIABLE listing
        ERROR_VARIABLE errors
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Listing the tests of ${EXECUTABLE} failed (${result}):\n${listing}\n${errors}")
    endif()

    # Suite lines start in the first column ("Suite.", "Prefix/Suite.  # TypeParam = ..."); their
    # tests follow indented. A suite whose tests are all disabled runs nothing and is left out.
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    # Each entry is a gtest filter: "Suite.*" for a grouped suite, "Suite.Case" for a case of its own.
    set(filters)
    set(suite "")
    set(listed "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([^ #][^ ]*)\\.")
            set(suite "${CMAKE_MATCH_1}")
            set(listed "")
        elseif(suite AND line MATCHES "^  ([^ ]+)" AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_"
               AND NOT suite MATCHES "(^|/)DISABLED_")
            string(REGEX REPLACE "^  ([^ ]+).*$" "\\1" testCase "${line}")
            # (list(FIND), not IN_LIST: ctest includes this file without the project's policies.)
            list(FIND PER_CASE_SUITES "${suite}" perCase)
            if(perCase GREATER -1)
                list(APPEND filters "${suite}.${testCase}")
            elseif(NOT listed)
                list(APPEND filters "${suite}.*")
                set(listed TRUE)
            endif()
        endif()
    endforeach()

    # Whole suites that need no process of their own run several to a process: a sanitized program's
    # start and its leak check at exit cost about 0.3 CPU-s, more than most suites' tests. A chunk is
    # named by its suites joined with ':' (the gtest filter's own separator), so `ctest -R Suite` still
    # finds a suite, and it runs them in one gtest filter.
    set(chunked)
    set(chunk "")
    set(chunkSize 0)
    foreach(filter IN LISTS filters)
        string(REGEX REPLACE "\\..*$" "" filterSuite "${filter}")
        list(FIND SERIAL_SUITES "${filterSuite}" serial)
        if(filter MATCHES "\\.\\*$" AND serial EQUAL -1)
            if(chunk STREQUAL "")
                set(chunk "${filter}")
            else()
                string(APPEND chunk ":${filter}")
            endif()
            math(EXPR chunkSize "${chunkSize} + 1")
            if(chunkSize EQUAL suitesPerProcess)
                list(APPEND chunked "${chunk}")
                set(chunk "")
                set(chunkSize 0)
            endif()
        else()
            list(APPEND chunked "${filter}")
        endif()
    endforeach()
    if(NOT chunk STREQUAL "")
        list(APPEND chunked "${chunk}")
    endif()

    set(content "")
    foreach(filter IN LISTS chunked)
        # "Suite.*" is named "Suite", "Suite.Case" keeps its name; each takes the suffix.
        string(REGEX REPLACE "\\.\\*(:|$)" "${SUFFIX}\\1" name "${filter}")
        if(NOT filter MATCHES "\\.\\*$")
            set(name "${name}${SUFFIX}")
        endif()
        string(APPEND content
            "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
            "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
            " SKIP_RETURN_CODE 77")
        if(NOT filter MATCHES "\\.\\*$" OR filter MATCHES ":")
            string(APPEND content " TIMEOUT ${caseTimeout}")
        endif()
        if(ENVIRONMENT)
            string(APPEND content " ENVIRONMENT [==[${ENVIRONMENT}]==]")
        endif()
        string(REGEX REPLACE "\\..*$" "" filterSuite "${filter}")
        list(FIND SERIAL_SUITES "${filterSuite}" serial)
        if(serial GREATER -1)
            string(APPEND content " RUN_SERIAL TRUE")
        endif()
        foreach(fixture IN LISTS CASE_FIXTURES)
            if(fixture MATCHES "^([^=<]+)([=<])(.+)$")
                set(fixtureCase "${CMAKE_MATCH_1}")
                set(fixtureRole "${CMAKE_MATCH_2}")
                set(fixtureName "${CMAKE_MATCH_3}")
                if(fixtureCase STREQUAL filter AND fixtureRole STREQUAL "=")
                    string(APPEND content " FIXTURES_SETUP [==[${fixtureName}]==]")
                elseif(fixtureCase STREQUAL filter)
                    string(APPEND content " FIXTURES_REQUIRED [==[${fixtureName}]==]")
                endif()
            endif()
        endforeach()
        string(APPEND content ")\n")
    endforeach()
    file(WRITE "${OUTPUT}" "${content}")
endfunction()

vesk_write_test_groups()
