# The Debian package, made by CPack's DEB generator (scripts/package):
# inkcast_<version>_<architecture>.deb with both programs, the menu entry, the icons, the
# manual pages, the copyright file and the changelog.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME inkcast)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Inkcast developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn the characters of a font into bitmap files")
set(CPACK_PACKAGE_DESCRIPTION
  "Inkcast writes one uncompressed 24-bit BMP file per distinct character of a\n"
  "character list, drawn in a chosen font, cropped to its ink columns over the\n"
  "full height of the character cell and named after the character, for\n"
  "developers of games and embedded systems who build bitmap fonts. It comes as\n"
  "a window program with a Japanese user interface, inkcast, and as a\n"
  "command-line exporter, inkcast-export, which writes the same files.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Who answers for the package: the address the project's commits carry.
set(INKCAST_MAINTAINER "The Inkcast developers <maintainers@users.noreply.c-seed-2b1274c9.example>"
    CACHE STRING "The package's maintainer, as Name <address>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${INKCAST_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the programs link come from dpkg-shlibdeps; the default face needs the
# IPA fonts, and Qt's own dialogs speak the user's language with its translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)

# The changelog, made from the commit history at every build, so that it tells the
# commits the tree holds.
set(INKCAST_CHANGELOG ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_target(changelog ALL
  COMMAND ${PROJECT_SOURCE_DIR}/cmake/changelog.sh ${PROJECT_SOURCE_DIR} ${INKCAST_CHANGELOG} ${PROJECT_VERSION}
          ${INKCAST_MAINTAINER}
  BYPRODUCTS ${INKCAST_CHANGELOG}
  COMMENT "Making the changelog from the commit history"
  VERBATIM)
install(FILES ${INKCAST_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/inkcast)

include(CPack)
