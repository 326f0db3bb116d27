# GoogleTest for the MinGW build: Debian ships it as sources only, so it is
# built once into this build tree from /usr/src/googletest. Provides the same
# targets as CMake's own FindGTest: GTest::gtest and GTest::gtest_main.
if(TARGET GTest::gtest)
    set(GTest_FOUND TRUE)
    return()
endif()

set(TARNWICK_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources to build for Windows")
if(NOT EXISTS "${TARNWICK_GTEST_SOURCE_DIR}/CMakeLists.txt")
    set(GTest_FOUND FALSE)
    if(GTest_FIND_REQUIRED)
        message(FATAL_ERROR "GoogleTest sources not found in ${TARNWICK_GTEST_SOURCE_DIR}: "
                            "run scripts/install-windows-deps.sh")
    endif()
    return()
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory("${TARNWICK_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)

# GoogleTest itself defines GTest::gtest and GTest::gtest_main.
set(GTest_FOUND TRUE)
set(GTEST_FOUND TRUE)
