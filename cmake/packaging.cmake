# The Debian package, made by CPack's DEB generator:
#   cmake --workflow --preset package   ->   build/package/zudezuv_<version>_<arch>.deb
# Its name and version are the project's; its dependencies are worked out by
# dpkg-shlibdeps (package dpkg-dev) from the libraries the program links.
# Whoever builds a package to hand out sets its maintainer:
#   cmake --preset package -DZUDEZUV_MAINTAINER="Name <address>"

set(ZUDEZUV_MAINTAINER "zudezuv maintainers <zudezuv@example.org>"
    CACHE STRING "Maintainer of the Debian package, and signer of its changelog: Name <address>")

# /usr/share/doc/zudezuv: the licence in Debian's machine-readable copyright
# format, made from LICENSE, and the changelog (compressed in the package).
set(debian ${CMAKE_CURRENT_LIST_DIR}/debian)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX MATCH "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$" found "${license}")
if(NOT found)
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line followed by the licence text")
endif()
set(copyright "${CMAKE_MATCH_1}")
# Each line of the text indented by one space; an empty line is " .".
string(REPLACE "\n\n" "\n.\n" license_text "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " license_text " ${license_text}")
configure_file(${debian}/copyright.in copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

# The changelog's latest entry must be of this version: bump them together.
file(STRINGS ${debian}/changelog.in latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^zudezuv \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "${debian}/changelog.in: the latest entry is not of version ${PROJECT_VERSION}")
endif()
configure_file(${debian}/changelog.in changelog @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The doc directory is the install's own, unlike bin and man1: it is listed in
# install_manifest.txt too, after every file (these are the last install rules),
# so that `xargs -d '\n' rm -d < install_manifest.txt` removes all that the
# install made. The prefix is the one the install is run with.
if(IS_ABSOLUTE "${CMAKE_INSTALL_DOCDIR}")
  set(installed_docdir "${CMAKE_INSTALL_DOCDIR}")
else()
  set(installed_docdir "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}")
endif()
install(CODE "list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"${installed_docdir}\")")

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
other tools.

zudezuv-host takes a whole copy of a host at once: it finds its boards,
libraries and rooms in any case and lists what each holds.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZUDEZUV_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package is not made at all without the tools that work out its
# Depends. The check is a target that the package workflow builds before it
# runs CPack (the build preset package-deb), so that the step stops with its
# one message; from within CPack, a failure is followed by CPack's own
# errors, which read like a second fault. `cmake --build --preset package`
# builds the programs alone, with or without these tools.
add_custom_target(deb_tools COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_LIST_DIR}/require_shlibdeps.cmake
                  COMMENT "Looking for the tools that work out the Debian package's dependencies" VERBATIM)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian keeps its manual pages and changelogs gzip-compressed; cmake --install
# leaves them plain.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_docs.cmake
                            ${CMAKE_CURRENT_LIST_DIR}/remove_comments.cmake)
set(CPACK_ZUDEZUV_OBJCOPY "${CMAKE_OBJCOPY}")

set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build/")

include(CPack)
