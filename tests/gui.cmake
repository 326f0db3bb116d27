# Tests of the platform layer and the window, on Qt's offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

# Shared by the GUI tests: their main, and the driver of modal boxes and dialogs.
add_library(tarnwick_gui_test_support STATIC
    support/GuiTestMain.cpp
    support/ModalScript.cpp support/ModalScript.h
    support/TempFolder.cpp support/TempFolder.h
)
set_target_properties(tarnwick_gui_test_support PROPERTIES AUTOMOC ON)
target_include_directories(tarnwick_gui_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(tarnwick_gui_test_support PUBLIC
    tarnwick_platform Qt6::Widgets Qt6::Test GTest::gtest)
target_link_libraries(tarnwick_gui_test_support PRIVATE tarnwick_warnings)

tarnwick_add_gtest(platform_tests platform
    SOURCES
        platform/MessageBoxTest.cpp
        platform/ReadWholeFileTest.cpp
        platform/SaveToFileTest.cpp
        platform/TFileDialogTest.cpp
    LIBS tarnwick_gui_test_support
    TIMEOUT 120)

tarnwick_add_gtest(app_tests app
    SOURCES
        app/FaultTableTest.cpp
        app/OpenSaveTest.cpp
        app/PromptBoxTest.cpp
        app/WindowTest.cpp
    LIBS tarnwick_app tarnwick_gui_test_support
    TIMEOUT 120)

# The same window under a German locale: the prompt's decimal comma.
tarnwick_add_gtest(app_locale_tests app
    SOURCES app/GermanLocaleTest.cpp
    LIBS tarnwick_app tarnwick_gui_test_support
    ENVIRONMENT "LC_ALL=de_DE.UTF-8;LANG=de_DE.UTF-8"
    TIMEOUT 120)

# Fault rows that need conditions of their own: another user than root (who
# reads and writes every file), and a disk that fills up.
add_test(NAME app.FaultTable.PermissionRowsAsAnotherUser
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/support/run-as-nobody.sh
            ${CMAKE_CURRENT_SOURCE_DIR}/support/expect-tests-ran.sh $<TARGET_FILE:app_tests>
            --gtest_filter=*OpenUnreadable:*SaveIntoReadOnlyFolder)
add_test(NAME app.FaultTable.DiskFillsMidWrite
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/support/run-on-small-disk.sh
            ${CMAKE_CURRENT_SOURCE_DIR}/support/expect-tests-ran.sh $<TARGET_FILE:app_tests>
            --gtest_filter=*SaveDiskFillsMidWrite)
set_tests_properties(app.FaultTable.PermissionRowsAsAnotherUser app.FaultTable.DiskFillsMidWrite
    PROPERTIES TIMEOUT 120 LABELS app FAIL_REGULAR_EXPRESSION "FAILED")

# The real program in a real X window, driven by xdotool under Xvfb.
add_test(NAME e2e.RealWindowOpenAnswerSave
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/real-window.sh $<TARGET_FILE:Tarnwick>)
set_tests_properties(e2e.RealWindowOpenAnswerSave PROPERTIES TIMEOUT 120 LABELS e2e)

# In a sanitizer build: a leak of ours under Qt's event loop is still reported
# with the leak suppressions of the sanitize test preset.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
    add_executable(leak_under_event_loop support/LeakUnderEventLoop.cpp)
    target_link_libraries(leak_under_event_loop PRIVATE Qt6::Widgets tarnwick_warnings)
    add_test(NAME platform.LeakCheck.ReportsALeakOfOursUnderTheEventLoop
        COMMAND leak_under_event_loop)
    set_tests_properties(platform.LeakCheck.ReportsALeakOfOursUnderTheEventLoop PROPERTIES
        PASS_REGULAR_EXPRESSION "LeakSanitizer: detected memory leaks.*leakFromAHandler"
        # Its own ASan options: the report must end the program normally, not abort it.
        ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
        TIMEOUT 60 LABELS platform)
endif()
