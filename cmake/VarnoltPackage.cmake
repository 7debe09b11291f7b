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
# The subtitle fonts are links to the font packages' files, as in the build folder, but relative: a link
# within /usr must not depend on where the tree is mounted (Debian policy 10.5).
set(varnolt_font_links ${CMAKE_BINARY_DIR}/package-links/ttf)
file(REMOVE_RECURSE ${varnolt_font_links})
file(MAKE_DIRECTORY ${varnolt_font_links})
file(GLOB varnolt_built_fonts ${CMAKE_BINARY_DIR}/bin/resources/ttf/*)
foreach(font ${varnolt_built_fonts})
  get_filename_component(font_name ${font} NAME)
  file(READ_SYMLINK ${font} font_target)
  string(REGEX REPLACE "^/usr/" "../../../../" font_target ${font_target})
  file(CREATE_LINK ${font_target} ${varnolt_font_links}/${font_name} SYMBOLIC)
  install(FILES ${varnolt_font_links}/${font_name} DESTINATION ${VARNOLT_INSTALL_DIR}/resources/ttf)
endforeach()

set(varnolt_links ${CMAKE_BINARY_DIR}/package-links)
file(MAKE_DIRECTORY ${varnolt_links})
file(CREATE_LINK ../lib/varnolt/varnolt ${varnolt_links}/varnolt SYMBOLIC)
install(FILES ${varnolt_links}/varnolt DESTINATION bin)

install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/varnolt.desktop DESTINATION share/applications)

# What Debian asks of every package: the copyright file, the changelog and a manual page for the command,
# the last two compressed without a time stamp (gzip -n) so that the same sources give the same package.
set(varnolt_doc ${CMAKE_BINARY_DIR}/package-doc)
file(MAKE_DIRECTORY ${varnolt_doc})
configure_file(${PROJECT_SOURCE_DIR}/packaging/varnolt.1.in ${varnolt_doc}/varnolt.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${varnolt_doc}/changelog COPYONLY)
foreach(doc varnolt.1 changelog)
  execute_process(COMMAND gzip -9nf ${varnolt_doc}/${doc} RESULT_VARIABLE gzip_result)
  if(NOT gzip_result EQUAL 0)
    message(FATAL_ERROR "gzip ${varnolt_doc}/${doc} failed")
  endif()
endforeach()
install(FILES ${varnolt_doc}/varnolt.1.gz DESTINATION share/man/man1)
# A version without a Debian revision is a native package: its changelog is changelog.gz.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${varnolt_doc}/changelog.gz DESTINATION share/doc/varnolt)
foreach(size 48 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/varnolt_${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME varnolt.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnolt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Varnolt")
set(CPACK_PACKAGE_CONTACT "Varnolt maintainers <maintainers@varnolt.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "live speech transcription and translation for classes and meetings")
# The extended description, one line of the control file per line here (lintian wants them under 80).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "A desktop client for live speech transcription and translation in classes"
       "and meetings. A host signs in, starts a class from the meeting service's web"
       "page shown inside the client, picks the spoken and target languages and"
       "speaks."
       ""
       "The microphone, the computer's own sound, or both mixed go to a cloud speech"
       "service; partial and final recognitions with translations and speakers come"
       "back, are kept in the class transcript, posted to the class, and shown as live"
       "subtitles in always-on-top windows, a compact one and a full-screen one.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders 0755 and control files as dpkg makes them, whatever the umask of whoever builds the package.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, fonts-noto-core, libqt5multimedia5-plugins")
# Quick to make; the package is a hand-over, not an archive.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
