# The tests of the Windows build, run under Wine (see cmake/mingw-w64-x86_64.cmake
# and scripts/test-windows.sh). The core tests come from tests/CMakeLists.txt
# as they are; here are the platform tests that need no window toolkit.

tarnwick_add_gtest(windows_file_tests platform
    SOURCES
        windows/FileAccessTest.cpp
        windows/FileFaultTableTest.cpp
        windows/FileOutcome.h
        windows/HeldHandle.h
        windows/TestFolder.cpp windows/TestFolder.h
        windows/WidePathTest.cpp
    LIBS tarnwick_platform_base GTest::gtest_main)

# The window backend and the real program under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/gui.cmake)
