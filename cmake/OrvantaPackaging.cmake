# What a desktop installs besides the programs, and the Debian package made of all of it
# (`make package`, CPack's DEB generator). The programs and the help pages carry their own
# install rules beside their targets; the package takes whatever is installed.

set(ORVANTA_APP_ID org.orvanta.Orvanta)

install(FILES ${PROJECT_SOURCE_DIR}/resources/${ORVANTA_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/${ORVANTA_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/images/orvanta.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${ORVANTA_APP_ID}.svg)

# Debian wants the copyright file and a compressed changelog in the package's doc folder.
set(orvanta_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${orvanta_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${orvanta_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the package changelog")
add_custom_target(orvanta_changelog ALL DEPENDS ${orvanta_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${orvanta_changelog}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvanta)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvanta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Orvanta developers <developers@orvanta.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop FTP client")
# Lines of the long description, each under 80 characters as Debian asks.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Orvanta keeps a list of saved FTP servers, connects to one, browses its"
  "folders, downloads through a save dialog, uploads files dropped on the"
  "listing, renames and deletes, and shows the transfer queue. Passwords live"
  "in the desktop's secret store (the freedesktop Secret Service), never in"
  "the site file."
  ""
  "orvanta-ftp, the command-line companion, lists, downloads, uploads,"
  "renames and removes over the same engine.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so invisible to the library scan: the SVG icon engine plugin (the
# icons are SVG), libsecret (QtKeychain opens it to reach the Secret Service) and the
# trusted authorities for TLS. The X11 platform plugin is part of libqt6gui6, which the scan
# finds.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, libsecret-1-0, ca-certificates")
# A Secret Service provider keeps the passwords; without one Orvanta works but saves none.
# The Wayland platform plugin lets Orvanta run without XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | keepassxc, qt6-wayland")
include(CPack)
