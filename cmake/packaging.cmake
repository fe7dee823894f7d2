# The Debian package, made by CPack's DEB generator:
#   cmake --workflow --preset package   ->   build/package/zudezuv_<version>_<arch>.deb
# Its name and version are the project's; its dependencies are worked out by
# dpkg-shlibdeps (package dpkg-dev) from the libraries the program links.

set(ZUDEZUV_MAINTAINER "zudezuv maintainers <zudezuv@example.org>"
    CACHE STRING "Maintainer field of the Debian package: name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zudezuv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZUDEZUV_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for the note files, file library and talk rooms of a kiv BBS host")
set(CPACK_PACKAGE_DESCRIPTION
    "zudezuv reads the data files of the bulletin-board host program kiv: its
note files (message boards), its file library and its talk rooms. It prints
them as plain text on standard output, so that an operator or an archivist
can read, search or keep them with ordinary tools, and never changes them.

The listings are byte-exact: the host's Shift-JIS text passes through
unchanged, with CR LF line ends; iconv converts them for a UTF-8 terminal.

zudezuv-json takes the same switches and reads the same files, and writes
every field of every record as JSON Lines in UTF-8, keeping the exact
bytes of any text that is not valid Shift-JIS, for moving an archive into
other tools.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZUDEZUV_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian keeps its manual pages gzip-compressed; cmake --install leaves them plain.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_man_pages.cmake)

set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build/")

include(CPack)
