# The browser build (emscripten): the folders of src/layers.txt but the
# window and the native process compiled to WebAssembly, the page's folder
# linked twice: the page (build-web/site/, with src/host/web/site/) and the
# headless program for node (build-web/node/zoltrax.js). What the data build makes (the pack, the
# pristine record book, the character generator ROM's source) comes from a
# native build of the same tree, ZOLTRAX_NATIVE_BUILD.
set(ZOLTRAX_NATIVE_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH "native build folder whose data build the browser build takes")
set(native_data ${ZOLTRAX_NATIVE_BUILD}/data)
set(cg_rom_source ${ZOLTRAX_NATIVE_BUILD}/tools/cgrom/cg_rom_data.cpp)
foreach(needed ${native_data}/zoltrax.pak ${native_data}/zolt.dat ${cg_rom_source})
  if(NOT EXISTS ${needed})
    message(FATAL_ERROR "${needed} is missing: build the native tree in ${ZOLTRAX_NATIVE_BUILD} first")
  endif()
endforeach()

target_sources(zoltrax_machine PRIVATE ${cg_rom_source})

set(web_dir ${CMAKE_SOURCE_DIR}/src/host/web)

# The headless program for node, reading and writing the host's files.
add_executable(zoltrax_node ${web_dir}/node_main.cpp)
target_link_libraries(zoltrax_node PRIVATE zoltrax_host_web)
target_link_options(zoltrax_node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
set_target_properties(zoltrax_node PROPERTIES OUTPUT_NAME zoltrax RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node)
add_custom_command(TARGET zoltrax_node POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${native_data}/zoltrax.pak ${CMAKE_BINARY_DIR}/node/zoltrax.pak)

# The page: the program for the browser, waiting for the display's edges
# (and for IndexedDB) by handing the page back to the browser (ASYNCIFY).
set(page_imports page_prepare page_store_records)
list(JOIN page_imports "," page_imports)
add_executable(zoltrax_page ${web_dir}/page_main.cpp)
target_link_libraries(zoltrax_page PRIVATE zoltrax_host_web)
target_link_options(zoltrax_page PRIVATE -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=createZoltrax
  -sASYNCIFY=1 "-sASYNCIFY_IMPORTS=[${page_imports}]" -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1
  -sINVOKE_RUN=0 -lidbfs.js "-sEXPORTED_RUNTIME_METHODS=[FS,callMain,ccall,UTF8ToString,allocateUTF8]"
  "-sEXPORTED_FUNCTIONS=[_main,_malloc,_free]")
set(site ${CMAKE_BINARY_DIR}/site)
set_target_properties(zoltrax_page PROPERTIES OUTPUT_NAME zoltrax RUNTIME_OUTPUT_DIRECTORY ${site})
file(GLOB site_sources CONFIGURE_DEPENDS ${web_dir}/site/*)
add_custom_target(zoltrax_site ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${site_sources} ${site}/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${native_data}/zoltrax.pak ${native_data}/zolt.dat ${site}/
  DEPENDS zoltrax_page ${site_sources} ${native_data}/zoltrax.pak ${native_data}/zolt.dat)
