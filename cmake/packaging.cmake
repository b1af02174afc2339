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

# The manual page and the changelog go compressed, as Debian keeps them; -n leaves out the time,
# so the bytes repeat.
function(orvindel_gzipped source output)
  add_custom_command(OUTPUT ${output} COMMAND gzip -9n -c ${source} > ${output}
                     DEPENDS ${source} VERBATIM)
endfunction()
set(ORVINDEL_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/orvindel.1.gz)
set(ORVINDEL_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
orvindel_gzipped(${ORVINDEL_DATA}/orvindel.1 ${ORVINDEL_MAN_PAGE})
orvindel_gzipped(${ORVINDEL_DATA}/changelog ${ORVINDEL_CHANGELOG})
add_custom_target(orvindel_documents ALL DEPENDS ${ORVINDEL_MAN_PAGE} ${ORVINDEL_CHANGELOG})
install(FILES ${ORVINDEL_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# A package whose version has no Debian revision is native: its changelog is changelog.gz.
install(FILES ${ORVINDEL_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvindel)

# A stripped install (cpack, cmake --install --strip) also drops the compiler's notes, which
# nothing reads at run time.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/orvindel\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvindel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(CPACK_PACKAGE_VENDOR "${ORVINDEL_COMPANY_NAME}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ORVINDEL_COMMENTS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture browser with a Japanese user interface")
# Description lines stay within 75 characters, as Debian's own packages keep them.
set(CPACK_PACKAGE_DESCRIPTION
    "Pick a drive and a folder to see its BMP, GIF, JPEG, icon and cursor\n"
    "files, build thumbnails of them with a progress bar and page through\n"
    "them six at a time, and open any picture at its natural size on a black\n"
    "full screen, stepping through the folder with the arrow keys. Favorite\n"
    "folders are kept in a menu.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${ORVINDEL_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVINDEL_COMPANY_NAME} <developers@orvindel.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries come from the binary (dpkg-shlibdeps); Qt's platform plugins, which the program
# cannot open a window without, and Qt's own Japanese texts are no linked libraries. Nor are the
# fonts the interface asks for (toolkit/window/interface_font.cpp): the Latin one its layout is
# measured in, and a Japanese one, without which every caption is a row of empty boxes.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(ORVINDEL_JAPANESE_FONTS fonts-noto-cjk fonts-ipafont-gothic fonts-ipaexfont-gothic fonts-vlgothic)
list(JOIN ORVINDEL_JAPANESE_FONTS " | " japanese_fonts)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-translations-l10n, fonts-dejavu-core, ${japanese_fonts}")
unset(japanese_fonts)
# Native on Wayland, else through XWayland; the bell through the sound server, else the X bell.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, libcanberra-pulse")

include(CPack)
