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
target_compile_options(tarnwick_gui_test_support PRIVATE ${TARNWICK_WARNINGS})

tarnwick_add_gtest(platform_tests platform
    SOURCES
        platform/ApplicationTitleTest.cpp
        platform/MessageBoxTest.cpp
        platform/ReadWholeFileTest.cpp
        platform/SaveToFileTest.cpp
        platform/StrToIntTest.cpp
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
