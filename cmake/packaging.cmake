# What an install lays out besides the program, and the Debian package made of it:
#   cpack -G DEB          (from the build folder) -> orvindel_1.7.0_<arch>.deb
set(ORVINDEL_DATA ${PROJECT_SOURCE_DIR}/data)

install(FILES ${ORVINDEL_DATA}/${ORVINDEL_APPLICATION_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ORVINDEL_DATA}/${ORVINDEL_APPLICATION_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The theme's 32 x 32 icon is the window icon itself; tools/make_icon.py draws the other sizes.
install(DIRECTORY ${ORVINDEL_DATA}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/src/main/orvindel-icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
        RENAME ${ORVINDEL_APPLICATION_ID}.png)
install(FILES ${ORVINDEL_DATA}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvindel)

# Manual pages go compressed, as Debian keeps them; -n leaves out the time, so the bytes repeat.
set(ORVINDEL_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/orvindel.1.gz)
add_custom_command(OUTPUT ${ORVINDEL_MAN_PAGE}
                   COMMAND gzip -9n -c ${ORVINDEL_DATA}/orvindel.1 > ${ORVINDEL_MAN_PAGE}
                   DEPENDS ${ORVINDEL_DATA}/orvindel.1 VERBATIM)
add_custom_target(orvindel_man_page ALL DEPENDS ${ORVINDEL_MAN_PAGE})
install(FILES ${ORVINDEL_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvindel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(CPACK_PACKAGE_VENDOR "${ORVINDEL_COMPANY_NAME}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ORVINDEL_COMMENTS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture browser with a Japanese user interface")
set(CPACK_PACKAGE_DESCRIPTION
    "Pick a drive and a folder to see its BMP, GIF, JPEG, icon and cursor files, build\n"
    "thumbnails of them with a progress bar and page through them six at a time, and open any\n"
    "picture at its natural size on a black full screen, stepping through the folder with the\n"
    "arrow keys. Favorite folders are kept in a menu.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${ORVINDEL_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVINDEL_COMPANY_NAME} <developers@orvindel.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries come from the binary (dpkg-shlibdeps); Qt's platform plugins, which the program
# cannot open a window without, and Qt's own Japanese texts are no linked libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")

include(CPack)
