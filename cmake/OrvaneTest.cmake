# orvane_add_test(NAME SOURCES ... LIBS ... [LABEL label] [TIMEOUT seconds] [SHARDS n]): one GoogleTest
# executable, run on the offscreen platform.
#
# ctest runs each executable whole, in one process (or in SHARDS processes that split its cases between them
# through GoogleTest's sharding): starting a sanitized Qt process costs far more than most cases, so one process
# per case spent most of the test run on start-ups. A failing or crashing case fails its executable's entry, and
# the output names the case. With ORVANE_CTEST_PER_CASE each case is its own ctest entry instead, for picking
# out single cases with `ctest -R`.
include_guard(GLOBAL)

find_package(GTest REQUIRED)
include(GoogleTest)

option(ORVANE_CTEST_PER_CASE "Register every GoogleTest case as its own ctest entry" OFF)
set(ORVANE_LSAN_SUPPRESSIONS "${CMAKE_CURRENT_LIST_DIR}/../tests/lsan.supp")

function(orvane_add_test name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT;SHARDS" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    if(NOT ARG_SHARDS)
        set(ARG_SHARDS 1)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    target_link_libraries(${name} PRIVATE orvane_test_support ${ARG_LIBS} GTest::gtest GTest::gmock)
    # The leak check's known leaks at exit (tests/lsan.supp) travel with every test, so any way of running it
    # through ctest (a preset or `ctest --test-dir`) applies them; running an executable by hand takes the
    # same LSAN_OPTIONS.
    set(environment "QT_QPA_PLATFORM=offscreen;QT_FORCE_STDERR_LOGGING=1"
        "LSAN_OPTIONS=suppressions=${ORVANE_LSAN_SUPPRESSIONS}")
    if(ORVANE_CTEST_PER_CASE)
        gtest_discover_tests(${name}
            DISCOVERY_TIMEOUT 60
            PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment}")
        return()
    endif()
    # TIMEOUT is what one case may take; the whole executable gets room for all of its cases on a busy machine.
    math(EXPR whole_timeout "${ARG_TIMEOUT} * 6")
    if(whole_timeout LESS 900)
        set(whole_timeout 900)
    endif()
    if(ARG_SHARDS EQUAL 1)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES
            LABELS "${ARG_LABEL}" TIMEOUT ${whole_timeout} ENVIRONMENT "${environment}")
        return()
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
        add_test(NAME ${name}.${shard} COMMAND ${name})
        set_tests_properties(${name}.${shard} PROPERTIES
            LABELS "${ARG_LABEL}" TIMEOUT ${whole_timeout}
            ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
endfunction()
