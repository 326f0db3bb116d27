# Packages made with CPack: a .zip of Tarnwick.exe, tarnwick-cli.exe and the
# README for Windows users, a .deb of the program, tarnwick-cli, their manual
# pages, the desktop entry and icon for Debian and Ubuntu (lintian-clean:
# scripts/check-deb.sh).
# scripts/package.sh makes both.
set(CPACK_PACKAGE_NAME "tarnwick")
set(CPACK_PACKAGE_VENDOR "Tarnwick")
set(CPACK_PACKAGE_CONTACT "Tarnwick maintainers <maintainers@tarnwick.org>")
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
    # One folder Tarnwick-<version>-windows-x64 with the program and a README
    # written for Windows users (the main README is about building it).
    # With Windows line ends, for any editor there.
    file(READ "${PROJECT_SOURCE_DIR}/packaging/windows/README.txt" readme)
    string(REPLACE "\n" "\r\n" readme "${readme}")
    file(WRITE "${PROJECT_BINARY_DIR}/packaging/README.txt" "${readme}")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 "${PROJECT_SOURCE_DIR}/packaging/windows/README.txt")
    install(FILES "${PROJECT_BINARY_DIR}/packaging/README.txt" DESTINATION .)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    # Packaged by us, not by the upstream release itself: 1.0.0-1, whose
    # changelog is changelog.Debian.gz.
    set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The libraries' packages are computed by dpkg-shlibdeps from the binaries;
    # the Qt platform plugins, loaded at run time, are named by hand: without
    # them no window opens.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
    # Qt's own texts (the prompt's buttons, the file dialogs) in the user's
    # language; without them they are in English.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

    # What Debian's policy asks of every package: the copyright file and the
    # changelog in /usr/share/doc/tarnwick, and a manual page for each
    # program in /usr/bin, all compressed as lintian expects (gzip -9n: no
    # name, no time stamp).
    include(GNUInstallDirs)
    set(tarnwick_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/tarnwick")
    install(FILES "${PROJECT_SOURCE_DIR}/packaging/debian/copyright" DESTINATION "${tarnwick_doc_dir}")
    install(FILES "${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME tarnwick)
    # Compressed when configuring, so that any build of any target can be
    # installed; a change to the source configures again.
    function(tarnwick_install_gzipped source destination)
        get_filename_component(name "${source}" NAME)
        set(gzipped "${PROJECT_BINARY_DIR}/packaging/${name}.gz")
        file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/packaging")
        execute_process(COMMAND gzip -9n INPUT_FILE "${source}" OUTPUT_FILE "${gzipped}"
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "gzip could not compress ${source}")
        endif()
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
        install(FILES "${gzipped}" DESTINATION "${destination}" ${ARGN})
    endfunction()
    tarnwick_install_gzipped("${PROJECT_SOURCE_DIR}/packaging/debian/changelog" "${tarnwick_doc_dir}"
        RENAME changelog.Debian.gz)
    # One manual page per program, named as the program is.
    tarnwick_install_gzipped("${PROJECT_SOURCE_DIR}/man/Tarnwick.1" "${CMAKE_INSTALL_MANDIR}/man1")
    tarnwick_install_gzipped("${PROJECT_SOURCE_DIR}/man/tarnwick-cli.1" "${CMAKE_INSTALL_MANDIR}/man1")
endif()

include(CPack)
