# Writes the linker's dynamic list of the symbols the window's shared object
# takes from outside itself: the program exports those of them it defines
# (the window reaches the program's code through them) and no others.
#   cmake -DNM=nm -DMODULE=zoltrax-window.so -DOUT=window_imports.list -P scripts/window_imports.cmake
execute_process(COMMAND ${NM} -D --undefined-only --format=posix ${MODULE}
  OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(names)
foreach(line ${lines})
  # "name U" or "name@VERSION U": the name alone.
  string(REGEX REPLACE "[@ ].*$" "" name "${line}")
  list(APPEND names "${name}")
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "{\n")
foreach(name ${names})
  string(APPEND text "  \"${name}\";\n")
endforeach()
string(APPEND text "};\n")
file(WRITE ${OUT} "${text}")
