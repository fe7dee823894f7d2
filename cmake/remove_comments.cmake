# Run by CPack after it has installed and stripped the programs to package
# into its staging directory: removes the compiler's .comment section (its
# version strings, of no use at run time) from each, as Debian's dh_strip
# does.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/*/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_ZUDEZUV_OBJCOPY}" --remove-section=.comment "${program}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objcopy could not remove the .comment section of ${program}")
  endif()
endforeach()
