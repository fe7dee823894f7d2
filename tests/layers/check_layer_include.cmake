# Compiles (syntax only) a file that includes SEEN and one that includes
# UNSEEN, with the include directories INCLUDES ('|' between them): the
# first must compile, the second must fail because UNSEEN is not found.
#   cmake -DCOMPILER=... -DFLAGS=... -DINCLUDES=a|b -DSEEN=x.h -DUNSEEN=y.h -DWORK=dir -P this
string(REPLACE "|" ";" includes "${INCLUDES}")
set(include_flags "")
foreach(dir ${includes})
  list(APPEND include_flags "-I${dir}")
endforeach()
file(MAKE_DIRECTORY ${WORK})

function(compile header result output)
  string(MAKE_C_IDENTIFIER "${header}" stem)
  set(source ${WORK}/${stem}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  execute_process(COMMAND ${COMPILER} ${FLAGS} -std=c++20 -fsyntax-only ${include_flags} ${source}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

compile(${SEEN} status out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SEEN} does not compile with this layer's include path:\n${out}")
endif()
compile(${UNSEEN} status out)
if(status EQUAL 0)
  message(FATAL_ERROR "${UNSEEN} is reachable from this layer: ${INCLUDES}")
endif()
string(REGEX REPLACE "[.]" "[.]" unseen_pattern "${UNSEEN}")
if(NOT out MATCHES "${unseen_pattern}'?:? (No such file|file not found)")
  message(FATAL_ERROR "${UNSEEN} failed to compile for another reason than not being found:\n${out}")
endif()
