# The Windows window backend under Wine, on an X display of its own (Xvfb):
# the form window, message boxes and file dialogs driven from inside the
# program, and Tarnwick.exe in a real window driven by xdotool (also under a
# window manager, for keys typed ahead of the prompts).

# The window tests share one program and one display, so they are one CTest
# entry; gtest names the case that fails. They carry the program's resources
# for its icon.
add_executable(windows_gui_tests
    windows/GuiTestMain.cpp
    windows/FileDialogTest.cpp
    windows/CallbackErrorTest.cpp
    windows/DecimalSeparatorTest.cpp
    windows/MessageBoxTest.cpp
    windows/ModalDriver.cpp windows/ModalDriver.h
    windows/TestFolder.cpp windows/TestFolder.h
    windows/WindowBackendTest.cpp
    ${PROJECT_SOURCE_DIR}/app/resources/Tarnwick.rc
)
target_include_directories(windows_gui_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../support ${PROJECT_SOURCE_DIR}/app/resources)
target_link_libraries(windows_gui_tests PRIVATE tarnwick_app GTest::gtest tarnwick_warnings)
add_test(NAME platform.WindowsBackend
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-gui-test.sh $<TARGET_FILE:windows_gui_tests>)
set_tests_properties(platform.WindowsBackend PROPERTIES TIMEOUT 180 LABELS platform)
# The same program under a German locale: the prompt's buttons in German,
# its decimal comma.
add_test(NAME platform.WindowsBackendGerman
    COMMAND env LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 ${CMAKE_CURRENT_LIST_DIR}/run-gui-test.sh
            $<TARGET_FILE:windows_gui_tests> --gtest_filter=MessageBoxes.PromptButtonsAreTheSystemBoxesOwn:MessageBoxes.German*:DecimalSeparatorSetting.*:UserSettings.*)
set_tests_properties(platform.WindowsBackendGerman PROPERTIES TIMEOUT 180 LABELS platform)

# Reads the prompt's text and question number for the real-window test.
add_executable(prompt_text windows/PromptText.cpp)
target_link_libraries(prompt_text PRIVATE tarnwick_platform tarnwick_warnings)
# Tells the window that keys go to and what its focused field holds.
add_executable(focused_field windows/FocusedField.cpp)
target_link_libraries(focused_field PRIVATE tarnwick_platform tarnwick_warnings)

add_test(NAME e2e.WindowsRealWindow
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/../e2e/windows-real-window.sh $<TARGET_FILE:Tarnwick>
            $<TARGET_FILE:prompt_text> $<TARGET_FILE:focused_field>)
set_tests_properties(e2e.WindowsRealWindow PROPERTIES TIMEOUT 180 LABELS e2e)

add_test(NAME e2e.WindowsKeysTypedAhead
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/../e2e/windows-keys-ahead.sh $<TARGET_FILE:Tarnwick>
            $<TARGET_FILE:prompt_text> $<TARGET_FILE:focused_field>)
set_tests_properties(e2e.WindowsKeysTypedAhead PROPERTIES TIMEOUT 180 LABELS e2e SKIP_RETURN_CODE 77)
