# The tests of the Windows build, run under Wine (see cmake/mingw-w64-x86_64.cmake
# and scripts/test-windows.sh). The core tests come from tests/CMakeLists.txt
# as they are; here are the platform tests that need no window toolkit.
