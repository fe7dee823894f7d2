# Run by CPack after it has installed the files to package into its staging
# directory: compresses each manual page and the changelog there with
# gzip -9n, as Debian keeps them (no name or time stamp inside, so the same
# file always gives the same bytes).
file(GLOB_RECURSE files "${CPACK_TEMPORARY_DIRECTORY}/*")
list(FILTER files INCLUDE REGEX "/share/(man/man[1-9]/[^/]+\\.[1-9]|doc/[^/]+/changelog)$")
foreach(file IN LISTS files)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
endforeach()
