# Packages made with CPack: a .zip of Tarnwick.exe, tarnwick-cli.exe and the
# README for Windows, a .deb of the program, tarnwick-cli and its manual page,
# the desktop entry and icon for Debian and Ubuntu.
# scripts/package.sh makes both.
set(CPACK_PACKAGE_NAME "tarnwick")
set(CPACK_PACKAGE_VENDOR "Tarnwick")
set(CPACK_PACKAGE_CONTACT "Tarnwick developers <tarnwick@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Widens the number constants of a compiled Lua file from singles to doubles")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A small window: open a compiled Lua file, answer Yes, No or Cancel for each\n"
    "candidate constant, and save the file with the chosen constants widened from\n"
    "4-byte floats to 8-byte doubles.")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "Tarnwick-${PROJECT_VERSION}-windows-x64")
    # One folder Tarnwick-<version>-windows-x64 with the program and its README.
    install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION .)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # What `ldd Tarnwick` names, by the Debian packages that hold it (dpkg -S),
    # and the Qt platform plugins without which no window opens.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libqt6widgets6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6core6 (>= 6.4), qt6-qpa-plugins (>= 6.4), libstdc++6 (>= 12), libgcc-s1, libc6 (>= 2.34)")
endif()

if(NOT WIN32)
    # tarnwick-cli's manual page (the program itself is installed by cli/),
    # compressed as Debian's policy asks: gzip -9n, no name, no time stamp.
    set(cli_man_page "${PROJECT_BINARY_DIR}/packaging/tarnwick-cli.1.gz")
    file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/packaging")
    execute_process(COMMAND gzip -9n INPUT_FILE "${PROJECT_SOURCE_DIR}/man/tarnwick-cli.1"
                    OUTPUT_FILE "${cli_man_page}" COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 "${PROJECT_SOURCE_DIR}/man/tarnwick-cli.1")
    include(GNUInstallDirs)
    install(FILES "${cli_man_page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endif()

include(CPack)
