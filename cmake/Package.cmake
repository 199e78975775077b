# The Debian package, made by CPack's DEB generator (scripts/package):
# inkcast_<version>_<architecture>.deb with both programs, the menu entry, the icons, the
# manual pages and the copyright file.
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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_VENDOR}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the programs link come from dpkg-shlibdeps; the default face needs the
# IPA fonts, and Qt's own dialogs speak the user's language with its translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)

include(CPack)
