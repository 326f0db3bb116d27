# The Windows window backend: Tarnwick.exe in a real window under Wine and
# Xvfb, driven by xdotool (tests/e2e/windows-real-window.sh). Its Wine prefix
# and wineserver are its own.
add_test(NAME e2e.WindowsRealWindow
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/../e2e/windows-real-window.sh $<TARGET_FILE:Tarnwick>)
set_tests_properties(e2e.WindowsRealWindow PROPERTIES TIMEOUT 180 LABELS e2e)
