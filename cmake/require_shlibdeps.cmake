# Run by the package workflow before CPack (the target deb_tools): the
# package's Depends are worked out by dpkg-shlibdeps, which reads the
# programs' file types with file. Without either CPack would make a package
# that depends on nothing, or stop with errors of its own that do not say
# what is missing; this stops first, with one message that names what to
# install.
cmake_minimum_required(VERSION 3.25) # a file that cannot be run is no program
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
