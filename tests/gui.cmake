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
        platform/ClientSizeTest.cpp
        platform/MessageBoxTest.cpp
        platform/PromptLayoutTest.cpp
        platform/TFileDialogTest.cpp
    LIBS tarnwick_gui_test_support
    TIMEOUT 120)

# File access against every kind of path a user can pick (folders made with
# Qt's file classes); and the memory stream that Save writes through.
tarnwick_add_gtest(files_tests files
    SOURCES
        files/OtherUser.h
        files/ReadWholeFileTest.cpp
        files/SaveBatchTest.cpp
        files/SaveToFileTest.cpp
    LIBS tarnwick_files tarnwick_gui_test_support
    TIMEOUT 120)

tarnwick_add_gtest(app_tests app
    SOURCES
        support/ChangingRead.cpp support/ChangingRead.h
        support/RunTestAgain.cpp support/RunTestAgain.h
        app/DesktopTest.cpp
        app/FaultTableTest.cpp
        app/OpenSaveTest.cpp
        app/PromptBoxTest.cpp
        app/WindowTest.cpp
    LIBS tarnwick_app tarnwick_gui_test_support
    TIMEOUT 120)
target_compile_definitions(app_tests PRIVATE
    TARNWICK_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/app/resources")

# The same window under a German locale: the prompt's decimal comma.
tarnwick_add_gtest(app_locale_tests app
    SOURCES app/GermanLocaleTest.cpp
    LIBS tarnwick_app tarnwick_gui_test_support
    ENVIRONMENT LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8
    TIMEOUT 120)

# The window on screens of 144 and 192 pixels per inch with Qt's scaling off
# (offscreen screens of that resolution).
foreach(dpi IN ITEMS 144 192)
    set(screen "${CMAKE_CURRENT_BINARY_DIR}/screen-${dpi}dpi.json")
    file(WRITE "${screen}"
        "{ \"windowFrameMargins\": true, \"screens\": [ { \"name\": \"screen\", \"x\": 0, \"y\": 0, "
        "\"width\": 1920, \"height\": 1200, \"logicalDpi\": ${dpi}, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n")
    tarnwick_add_gtest(app_dpi${dpi}_tests app.dpi${dpi}
        SOURCES app/HighDpiLayoutTest.cpp
        LIBS tarnwick_app tarnwick_gui_test_support
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${screen}" QT_ENABLE_HIGHDPI_SCALING=0
                    TARNWICK_EXPECTED_DPI=${dpi}
        TIMEOUT 60)
endforeach()

# The prompts under qt6ct's platform theme, with the settings that desktops
# give it: a proportional face reported as the fixed font, a large monospace
# one, and one so large that the prompt is almost as wide as a 1280 x 1024
# screen (an offscreen screen of that size).
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/screen-1280x1024.json"
    "{ \"windowFrameMargins\": true, \"screens\": [ { \"name\": \"screen\", \"x\": 0, \"y\": 0, "
    "\"width\": 1280, \"height\": 1024, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n")
foreach(theme IN ITEMS "proportional;DejaVu Sans,9;offscreen" "large;DejaVu Sans Mono,12;offscreen"
                       "huge;DejaVu Sans Mono,22;offscreen:configfile=${CMAKE_CURRENT_BINARY_DIR}/screen-1280x1024.json")
    list(GET theme 0 name)
    list(GET theme 1 font)
    list(GET theme 2 platform)
    set(config_home "${CMAKE_CURRENT_BINARY_DIR}/qt6ct-${name}")
    string(REPLACE "," ";" font_parts "${font}")
    list(GET font_parts 0 family)
    list(GET font_parts 1 points)
    file(WRITE "${config_home}/qt6ct/qt6ct.conf"
        "[Fonts]\nfixed=\"${family},${points},-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n")
    tarnwick_add_gtest(app_qt6ct_${name}_tests app.qt6ct-${name}
        SOURCES app/ThemeFontTest.cpp app/PromptBoxTest.cpp app/DesktopTest.cpp
        LIBS tarnwick_app tarnwick_gui_test_support
        LABELS app
        ENVIRONMENT QT_QPA_PLATFORMTHEME=qt6ct "XDG_CONFIG_HOME=${config_home}" "QT_QPA_PLATFORM=${platform}"
                    "TARNWICK_REPORTED_FIXED_FONT=${font}"
        TIMEOUT 120)
    target_compile_definitions(app_qt6ct_${name}_tests PRIVATE
        TARNWICK_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/app/resources")
endforeach()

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
# Enters typed one and two past the last prompt, 150 ms apart.
add_test(NAME e2e.KeysPastTheLastPrompt
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/keys-past-prompts.sh $<TARGET_FILE:Tarnwick>)
set_tests_properties(e2e.KeysPastTheLastPrompt PROPERTIES TIMEOUT 120 LABELS e2e)

# The window on Wayland (a headless weston), where Qt draws a title bar
# thicker than the designed frame; skipped where weston cannot start.
add_test(NAME e2e.WaylandWindowHoldsItsControls
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/wayland-window.sh $<TARGET_FILE:app_tests>
            --gtest_filter=DesktopTest.ClientAreaHoldsEveryControl:DesktopTest.PromptsKeep*:WindowTest.ControlsStandWhereDesigned)
set_tests_properties(e2e.WaylandWindowHoldsItsControls PROPERTIES
    TIMEOUT 120 LABELS e2e SKIP_RETURN_CODE 77 FAIL_REGULAR_EXPRESSION "FAILED")

# The program under openbox (framed: the designed outer size, the controls
# whole; the focus after an invalid offset) and with the GTK platform theme
# (titled native file dialogs; the prompt's font and layout).
add_test(NAME e2e.DesktopWindowUnderAWindowManager
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/desktop-window.sh $<TARGET_FILE:Tarnwick>
            $<TARGET_FILE:platform_tests> --gtest_filter=*FixedPitchFont*:LinesKeptBox.*:MessageBox.FixedPitchText)
set_tests_properties(e2e.DesktopWindowUnderAWindowManager PROPERTIES
    TIMEOUT 120 LABELS e2e SKIP_RETURN_CODE 77 FAIL_REGULAR_EXPRESSION "FAILED")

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

# The installed desktop entry and its icon at every hicolor size.
add_test(NAME e2e.InstalledEntryAndIcons
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/installed-entry.sh ${PROJECT_BINARY_DIR})
set_tests_properties(e2e.InstalledEntryAndIcons PROPERTIES TIMEOUT 60 LABELS e2e)

# The event guard under an allocator that fails on demand: a program of its
# own, since it replaces operator new.
tarnwick_add_gtest(platform_dispatch_tests platform
    SOURCES platform/DispatchOutOfMemoryTest.cpp
    LIBS tarnwick_platform GTest::gtest_main
    TIMEOUT 60)

# Start-up failures: a form that cannot be made (in the error box), and no
# display at all (on standard error); each ends with a failure status.
tarnwick_add_gtest(app_startup_tests app
    SOURCES app/StartupTest.cpp
    LIBS tarnwick_app tarnwick_gui_test_support
    TIMEOUT 60)
add_test(NAME app.Startup.WithoutDisplay
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/app/startup-without-display.sh $<TARGET_FILE:Tarnwick>)
set_tests_properties(app.Startup.WithoutDisplay PROPERTIES TIMEOUT 60 LABELS app)
