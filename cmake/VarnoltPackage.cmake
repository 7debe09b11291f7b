# The Debian package of the program (cpack -G DEB in the build folder): everything lives in
# /usr/lib/varnolt, as the program reads its config.ini, default logos, fonts.conf and subtitle fonts
# beside its executable; /usr/bin/varnolt links to it, and the desktop entry and its icon go to the XDG
# places. The dependencies are the shared libraries the program links (dpkg-shlibdeps finds them) and what
# it needs at run time without linking: the fonts and Qt Multimedia's PulseAudio plugin. The interface
# translation is built into the program.

set(VARNOLT_INSTALL_DIR lib/varnolt)
# "install" and "package" take what is built; the test that makes the package builds the program first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

install(TARGETS varnolt RUNTIME DESTINATION ${VARNOLT_INSTALL_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/config.ini ${CMAKE_BINARY_DIR}/bin/fonts.conf DESTINATION ${VARNOLT_INSTALL_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/logo/ DESTINATION ${VARNOLT_INSTALL_DIR}/logo
        FILES_MATCHING PATTERN "*.png")
# The subtitle fonts are links to the font packages' files, as in the build folder.
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/resources/ttf DESTINATION ${VARNOLT_INSTALL_DIR}/resources)

set(varnolt_links ${CMAKE_BINARY_DIR}/package-links)
file(MAKE_DIRECTORY ${varnolt_links})
file(CREATE_LINK ../lib/varnolt/varnolt ${varnolt_links}/varnolt SYMBOLIC)
install(FILES ${varnolt_links}/varnolt DESTINATION bin)

install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/varnolt.desktop DESTINATION share/applications)
foreach(size 48 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/varnolt_${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME varnolt.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnolt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Varnolt")
set(CPACK_PACKAGE_CONTACT "Varnolt maintainers <maintainers@varnolt.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Live speech transcription and translation for classes and meetings")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, fonts-noto-core, libqt5multimedia5-plugins")
# Quick to make; the package is a hand-over, not an archive.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
