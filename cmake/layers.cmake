# Each source folder is one library, linked to the folders below it that
# src/layers.txt names for it (the one statement of the layer graph).

# zoltrax_folder_library(folder SOURCES file... DEPS target...)
function(zoltrax_folder_library folder)
  cmake_parse_arguments(arg "" "" "SOURCES;DEPS" ${ARGN})
  set(name zoltrax_${folder})
  if(arg_SOURCES)
    add_library(${name} STATIC ${arg_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${arg_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${arg_DEPS})
  endif()
endfunction()

# The folders of src/layers.txt, bottom first, into `folders_var`; for each
# folder F, zoltrax_uses_F holds the libraries of the folders it may include.
function(zoltrax_read_layers folders_var)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/layers.txt)
  file(STRINGS ${CMAKE_SOURCE_DIR}/src/layers.txt layer_lines REGEX "^[a-z_]+:")
  set(folders)
  foreach(line ${layer_lines})
    string(REGEX MATCH "^([a-z_]+):(.*)$" layer_match "${line}")
    separate_arguments(uses UNIX_COMMAND "${CMAKE_MATCH_2}")
    list(TRANSFORM uses PREPEND zoltrax_)
    set(zoltrax_uses_${CMAKE_MATCH_1} ${uses} PARENT_SCOPE)
    list(APPEND folders ${CMAKE_MATCH_1})
  endforeach()
  set(${folders_var} ${folders} PARENT_SCOPE)
endfunction()
