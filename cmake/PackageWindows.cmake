# The release file for Windows, made by CPack's ZIP generator (scripts/package --windows):
# inkcast-<version>-win64.zip, whose one folder of that name holds the window program
# Inkcast.exe and inkcast-export.exe, both stripped, README.txt for Windows users
# (docs/windows/README.txt.in with the version filled in) and LICENSE.txt; both text files
# have Windows' line ends, so that Notepad shows their lines on any Windows.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME inkcast)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME inkcast-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)

configure_file(${PROJECT_SOURCE_DIR}/docs/windows/README.txt.in ${PROJECT_BINARY_DIR}/README.txt
               @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)

include(CPack)
