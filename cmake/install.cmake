# Installation and the Debian package. Included from the top CMakeLists.txt
# after the program's targets exist.
include(GNUInstallDirs)

set(TARVO_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/tarvo)

install(TARGETS tarvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program finds these in ../share/tarvo beside its bin folder.
install(DIRECTORY data/ DESTINATION ${TARVO_SHARE_DIR})
# The country data is Debian's cty.dat under the name the program reads. In
# /usr the link is relative, as Debian wants; elsewhere it points into /usr.
install(CODE "
  set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TARVO_SHARE_DIR}/wf1b.dat\")
  set(target /usr/share/hamradio-files/cty.dat)
  if(CMAKE_INSTALL_PREFIX STREQUAL /usr)
    set(target ../hamradio-files/cty.dat)
  endif()
  if(NOT EXISTS \"\${link}\" AND NOT IS_SYMLINK \"\${link}\")
    file(CREATE_LINK \${target} \"\${link}\" SYMBOLIC)
  endif()")

install(FILES packaging/tarvo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/tarvo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/tarvo-48.png RENAME tarvo.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)

# The manual page and the Debian changelog carry the version of this file.
set(TARVO_VERSION ${PROJECT_VERSION})
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)
configure_file(packaging/tarvo.1 ${pkg_out}/tarvo.1 @ONLY)
configure_file(packaging/changelog ${pkg_out}/changelog @ONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${pkg_out}/tarvo.1.gz ${pkg_out}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9nkf tarvo.1 changelog
  DEPENDS ${pkg_out}/tarvo.1 ${pkg_out}/changelog
  WORKING_DIRECTORY ${pkg_out})
add_custom_target(tarvo_manpage ALL DEPENDS ${pkg_out}/tarvo.1.gz ${pkg_out}/changelog.gz)
install(FILES ${pkg_out}/tarvo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${pkg_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tarvo developers <tarvo@tarvo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "station program for Elecraft K2, K3 and KX3 transceivers")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Tarvo shows and steers the radio over its serial CAT link in one GTK window:
 frequency, mode, S-meter and front-panel status, keyboard CW, RTTY and PSK31
 through the radio's own modem or fldigi, macros, and a log with field
 checks, contest serials, duplicate alerts, ADIF and Cabrillo export, eQSL
 upload, a DX cluster window and a waterfall.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hamradio-files")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
