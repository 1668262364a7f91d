# Packages of the installation layout: `cpack` in a build folder makes a .tar.gz (the layout
# as it is: Vexto_Launcher, bin/Vexto, the licences) and a .deb that puts the same layout under
# /opt/vexto and adds a menu entry, the icon, the starter `vexto` on the PATH and the Debian
# copyright file.

set(VEXTO_PACKAGE_DIR "/opt/vexto" CACHE PATH "Where the Linux package puts the installation")
set(VEXTO_PACKAGE_CONTACT "" CACHE STRING
    "Maintainer named in the Linux package, \"Name <mail>\"; empty: DEBFULLNAME and DEBEMAIL, else the git identity")

# Whoever builds the package maintains it: the names Debian's own tools use, else git's.
set(vexto_package_contact "${VEXTO_PACKAGE_CONTACT}")
if(NOT vexto_package_contact AND DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
    set(vexto_package_contact "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
endif()
if(NOT vexto_package_contact)
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND "${GIT_EXECUTABLE}" config user.name
                        WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
                        OUTPUT_VARIABLE vexto_git_name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        execute_process(COMMAND "${GIT_EXECUTABLE}" config user.email
                        WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
                        OUTPUT_VARIABLE vexto_git_email OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(vexto_git_name AND vexto_git_email)
            set(vexto_package_contact "${vexto_git_name} <${vexto_git_email}>")
        endif()
    endif()
endif()

install(FILES LICENSE client/resources/fonts/LICENSE-DejaVu.txt DESTINATION .)

# Files of the layout that the starter copies into the player's folder.
set(VEXTO_PACKAGE_FILES "Vexto_Launcher bin/Vexto LICENSE LICENSE-DejaVu.txt")

if(UNIX AND NOT APPLE)
    set(VEXTO_STARTER_NAME vexto)
    set(vexto_packaging_out "${CMAKE_CURRENT_BINARY_DIR}/packaging")
    # The starter says why when the client cannot come up, as tools/run does.
    file(READ packaging/start-checked.sh VEXTO_START_CHECKED)
    configure_file(packaging/vexto.in "${vexto_packaging_out}/vexto" @ONLY)
    configure_file(packaging/vexto.desktop.in "${vexto_packaging_out}/vexto.desktop" @ONLY)

    # The Debian copyright file, made from the two licences (DEP-5: continuation lines are
    # indented, an empty line is " .").
    file(READ LICENSE vexto_license)
    string(REGEX MATCH "Copyright \\(c\\) [^\n]*" vexto_copyright "${vexto_license}")
    string(REGEX REPLACE "^Copyright \\(c\\) " "Copyright: " VEXTO_COPYRIGHT_LINE "${vexto_copyright}")
    string(FIND "${vexto_license}" "Permission is hereby granted" vexto_body_start)
    string(SUBSTRING "${vexto_license}" ${vexto_body_start} -1 vexto_license_body)
    string(STRIP "${vexto_license_body}" vexto_license_body)
    string(REPLACE "\n\n" "\n.\n" vexto_license_body "${vexto_license_body}")
    string(REPLACE "\n" "\n " VEXTO_LICENSE_BODY " ${vexto_license_body}")
    # The fonts' stanza of their licence file, without its header and its packaging stanza.
    file(READ client/resources/fonts/LICENSE-DejaVu.txt vexto_fonts_license)
    string(FIND "${vexto_fonts_license}" "\nCopyright:" vexto_fonts_start)
    string(FIND "${vexto_fonts_license}" "\nFiles: debian/" vexto_fonts_end)
    math(EXPR vexto_fonts_length "${vexto_fonts_end} - ${vexto_fonts_start} - 1")
    math(EXPR vexto_fonts_start "${vexto_fonts_start} + 1")
    string(SUBSTRING "${vexto_fonts_license}" ${vexto_fonts_start} ${vexto_fonts_length}
           VEXTO_FONTS_STANZA)
    string(STRIP "${VEXTO_FONTS_STANZA}" VEXTO_FONTS_STANZA)
    configure_file(packaging/copyright.in "${vexto_packaging_out}/copyright" @ONLY)

    # The Debian changelog (one entry, dated by the commit built) and the starter's manual
    # page, both compressed as Debian ships them.
    execute_process(COMMAND git log -1 --format=%aD
                    WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
                    OUTPUT_VARIABLE VEXTO_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT VEXTO_CHANGELOG_DATE)
        string(TIMESTAMP VEXTO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
    endif()
    configure_file(packaging/changelog.in "${vexto_packaging_out}/changelog" @ONLY)
    configure_file(packaging/vexto.6.in "${vexto_packaging_out}/vexto.6" @ONLY)
    foreach(vexto_plain changelog vexto.6)
        execute_process(COMMAND gzip -9nc "${vexto_packaging_out}/${vexto_plain}"
                        OUTPUT_FILE "${vexto_packaging_out}/${vexto_plain}.gz")
    endforeach()

    # Only the .deb carries these; `cmake --install` and the archive leave the system alone.
    # Debian's place for the programs of its section games, on every player's PATH.
    install(PROGRAMS "${vexto_packaging_out}/vexto" DESTINATION /usr/games
            COMPONENT desktop EXCLUDE_FROM_ALL)
    install(FILES "${vexto_packaging_out}/vexto.desktop" DESTINATION /usr/share/applications
            COMPONENT desktop EXCLUDE_FROM_ALL)
    install(FILES client/resources/vexto.png DESTINATION /usr/share/icons/hicolor/256x256/apps
            COMPONENT desktop EXCLUDE_FROM_ALL)
    install(FILES "${vexto_packaging_out}/copyright" "${vexto_packaging_out}/changelog.gz"
            DESTINATION /usr/share/doc/vexto COMPONENT desktop EXCLUDE_FROM_ALL)
    install(FILES "${vexto_packaging_out}/vexto.6.gz" DESTINATION /usr/share/man/man6
            COMPONENT desktop EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME "vexto")
set(CPACK_PACKAGE_VENDOR "Vexto")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client for the text game world Eldrakar")
set(CPACK_PACKAGE_CONTACT "${vexto_package_contact}")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Vexto")
set(CPACK_GENERATOR "TGZ")
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES ON)

if(UNIX AND NOT APPLE)
    list(APPEND CPACK_GENERATOR "DEB")
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION "games")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Lines of at most 80 characters, as Debian's tools show them.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "Vexto talks telnet to the game server, shows its text with ANSI colours and\n\
offers automatic login, free command buttons, keypad walking, session logs and\n\
four colour themes. The user interface is German.")
    # Qt loads OpenSSL at run time for the news request over HTTPS.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libssl3")
    # Qt's own texts (context menus, key names) in German, as the rest of the window.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qttranslations5-l10n")
    # One .deb with everything, the desktop component included.
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
    set(CPACK_COMPONENTS_ALL Unspecified desktop)
    # The repacking below expects this compression.
    set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
    configure_file(cmake/PackagingPerGenerator.cmake.in
                   "${vexto_packaging_out}/PackagingPerGenerator.cmake" @ONLY)
    set(CPACK_PROJECT_CONFIG_FILE "${vexto_packaging_out}/PackagingPerGenerator.cmake")
    configure_file(cmake/OwnOnlyItsFolder.cmake.in
                   "${vexto_packaging_out}/OwnOnlyItsFolder.cmake" @ONLY)
    set(CPACK_POST_BUILD_SCRIPTS "${vexto_packaging_out}/OwnOnlyItsFolder.cmake")
endif()

include(CPack)
