# The window backend on Windows: the application object and its message loop,
# the form window and its controls, file dialogs and message boxes, all on the
# Win32 API. Included by platform/CMakeLists.txt when TARNWICK_BACKEND is win32.
target_sources(tarnwick_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BoxPlacement.cpp ${CMAKE_CURRENT_LIST_DIR}/BoxPlacement.h
    ${CMAKE_CURRENT_LIST_DIR}/Dpi.cpp ${CMAKE_CURRENT_LIST_DIR}/Dpi.h
    ${CMAKE_CURRENT_LIST_DIR}/FileDialogSetup.cpp ${CMAKE_CURRENT_LIST_DIR}/FileDialogSetup.h
    ${CMAKE_CURRENT_LIST_DIR}/FormFonts.cpp ${CMAKE_CURRENT_LIST_DIR}/FormFonts.h
    ${CMAKE_CURRENT_LIST_DIR}/KeySettlingHook.cpp ${CMAKE_CURRENT_LIST_DIR}/KeySettlingHook.h
    ${CMAKE_CURRENT_LIST_DIR}/Locale.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessageBox.cpp ${CMAKE_CURRENT_LIST_DIR}/Win32MessageBox.h
    ${CMAKE_CURRENT_LIST_DIR}/QuestionDialog.cpp ${CMAKE_CURRENT_LIST_DIR}/QuestionDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/SystemButtonText.cpp ${CMAKE_CURRENT_LIST_DIR}/SystemButtonText.h
    ${CMAKE_CURRENT_LIST_DIR}/TApplication.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TFileDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Api.h
    ${CMAKE_CURRENT_LIST_DIR}/Win32Controls.cpp ${CMAKE_CURRENT_LIST_DIR}/Win32Controls.h
    ${CMAKE_CURRENT_LIST_DIR}/Win32Form.h
    ${CMAKE_CURRENT_LIST_DIR}/Win32FormWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/Win32FormWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/Win32Handles.h
    ${CMAKE_CURRENT_LIST_DIR}/Win32Text.cpp ${CMAKE_CURRENT_LIST_DIR}/Win32Text.h
    ${CMAKE_CURRENT_LIST_DIR}/WindowProcGuard.cpp ${CMAKE_CURRENT_LIST_DIR}/WindowProcGuard.h
)
target_include_directories(tarnwick_platform PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tarnwick_platform PUBLIC user32 gdi32 comdlg32 comctl32)
