# Packages of the installation layout: `cpack` in a build folder makes a .tar.gz (the layout
# as it is: Vexto_Launcher, bin/Vexto, the licence) and a .deb that puts the same layout under
# /opt/vexto and adds a menu entry, the icon and the starter `vexto` on the PATH.

set(VEXTO_PACKAGE_DIR "/opt/vexto" CACHE PATH "Where the Linux package puts the installation")
set(VEXTO_PACKAGE_CONTACT "Vexto maintainers <vexto@localhost>"
    CACHE STRING "Maintainer named in the Linux package")

install(FILES client/resources/fonts/LICENSE-DejaVu.txt DESTINATION .)

# Files of the layout that the starter copies into the player's folder.
set(VEXTO_PACKAGE_FILES "Vexto_Launcher bin/Vexto LICENSE-DejaVu.txt")

if(UNIX AND NOT APPLE)
    set(VEXTO_STARTER_NAME vexto)
    set(vexto_packaging_out "${CMAKE_CURRENT_BINARY_DIR}/packaging")
    configure_file(packaging/vexto.in "${vexto_packaging_out}/vexto" @ONLY)
    configure_file(packaging/vexto.desktop.in "${vexto_packaging_out}/vexto.desktop" @ONLY)
    # Only the .deb carries these; `cmake --install` and the archive leave the system alone.
    install(PROGRAMS "${vexto_packaging_out}/vexto" DESTINATION /usr/bin
            COMPONENT desktop EXCLUDE_FROM_ALL)
    install(FILES "${vexto_packaging_out}/vexto.desktop" DESTINATION /usr/share/applications
            COMPONENT desktop EXCLUDE_FROM_ALL)
    install(FILES client/resources/vexto.png DESTINATION /usr/share/icons/hicolor/256x256/apps
            COMPONENT desktop EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME "vexto")
set(CPACK_PACKAGE_VENDOR "Vexto")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client for the text game world Eldrakar")
set(CPACK_PACKAGE_CONTACT "${VEXTO_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Vexto")
set(CPACK_GENERATOR "TGZ")
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES ON)

if(UNIX AND NOT APPLE)
    list(APPEND CPACK_GENERATOR "DEB")
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION "games")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "Vexto talks telnet to the game server, shows its text with ANSI colours and offers \
automatic login, free command buttons, keypad walking, session logs and four colour themes. \
The user interface is German.")
    # Qt loads OpenSSL at run time for the news request over HTTPS.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libssl3")
    # One .deb with everything, the desktop component included.
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
    set(CPACK_COMPONENTS_ALL Unspecified desktop)
    configure_file(cmake/PackagingPerGenerator.cmake.in
                   "${vexto_packaging_out}/PackagingPerGenerator.cmake" @ONLY)
    set(CPACK_PROJECT_CONFIG_FILE "${vexto_packaging_out}/PackagingPerGenerator.cmake")
endif()

include(CPack)
