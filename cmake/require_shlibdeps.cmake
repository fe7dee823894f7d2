# Run by CPack before it builds the Debian package: the package's Depends
# are worked out by dpkg-shlibdeps, which reads the programs' file types with
# file. Without either CPack would make a package that depends on nothing;
# this stops it first, with one line that names what to install.
set(lacking "")
find_program(zudezuv_shlibdeps dpkg-shlibdeps)
if(NOT zudezuv_shlibdeps)
  list(APPEND lacking "dpkg-shlibdeps (Debian package dpkg-dev)")
endif()
find_program(zudezuv_file file)
if(NOT zudezuv_file)
  list(APPEND lacking "file (Debian package file)")
endif()
if(lacking)
  list(JOIN lacking " and " lacking)
  message(FATAL_ERROR "the Debian package needs ${lacking} to work out its dependencies")
endif()
