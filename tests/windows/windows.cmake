# The tests of the Windows build, run under Wine (see cmake/mingw-w64-x86_64.cmake
# and scripts/test-windows.sh). The core tests come from tests/CMakeLists.txt
# as they are; here are the tests of the Win32 file access (files/win32), which
# need no window toolkit.

tarnwick_add_gtest(windows_file_tests platform
    SOURCES
        support/ChangingRead.cpp support/ChangingRead.h
        windows/FileAccessTest.cpp
        windows/FileFaultTableTest.cpp
        windows/FileOutcome.h
        windows/HeldHandle.h
        windows/SaveBatchTest.cpp
        windows/TestFolder.cpp windows/TestFolder.h
        windows/WidePathTest.cpp
    LIBS tarnwick_files GTest::gtest_main)

# Rows that need conditions of their own, one CTest entry per condition.
# Each fails unless at least one row ran and passed (a filter that matches
# nothing, or rows that skip themselves, fail), and is skipped (exit 77)
# where the condition cannot be made.
add_executable(windows_file_condition_tests
    windows/FileFaultConditionsTest.cpp
    windows/FileOutcome.h
    windows/TestFolder.cpp windows/TestFolder.h)
target_link_libraries(windows_file_condition_tests PRIVATE
    tarnwick_files GTest::gtest_main tarnwick_warnings)
target_include_directories(windows_file_condition_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)

function(tarnwick_add_condition_test name wrapper state filter)
    add_test(NAME ${name}
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/${wrapper} ${CMAKE_BINARY_DIR}/${state}
                $<TARGET_FILE:windows_file_condition_tests> --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES
        LABELS platform TIMEOUT 180 SKIP_RETURN_CODE 77
        PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [1-9][0-9]* test"
        FAIL_REGULAR_EXPRESSION "\\[  (FAILED  |SKIPPED )\\]")
endfunction()
tarnwick_add_condition_test(platform.WindowsFileFaults.AsAnotherUser run-as-another-user.sh wine-another-user
    "Table/AnotherUser.*")
tarnwick_add_condition_test(platform.WindowsFileFaults.DiskFillsMidWrite run-on-small-disk.sh wine-small-disk
    "Table/SmallDisk.*")
tarnwick_add_condition_test(platform.WindowsFileFaults.ThroughUnixLink run-with-unix-links.sh wine-unix-links
    "UnixLink.*")

# Everything the Windows test run needs, for building it before Tarnwick.exe
# links.
add_custom_target(windows_tests DEPENDS
    core_tests core_exhaustive_tests files_base_tests platform_base_tests windows_file_tests chunk_tests cli_unit_tests
    windows_file_condition_tests)

# The window backend and the real program under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/gui.cmake)
