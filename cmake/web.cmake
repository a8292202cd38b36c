# The browser build (emscripten): the machine, the game and the host's
# shared pieces compiled to WebAssembly, linked twice: the page
# (build-web/site/, with src/host/web/site/) and the headless program for
# node (build-web/node/zoltrax.js). What the data build makes (the pack, the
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


# C++ exceptions carry the DOS exit and the host's stop to main(); the page
# also needs them to pass through the waits that yield to the browser.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

zoltrax_read_layers(zoltrax_layer_folders)
foreach(folder ${zoltrax_layer_folders})
  if(folder MATCHES "^host")
    continue()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  zoltrax_folder_library(${folder} SOURCES ${sources} DEPS ${zoltrax_uses_${folder}})
endforeach()
target_sources(zoltrax_machine PRIVATE ${cg_rom_source})

# The host's pieces every front-end shares; the native process, the window
# and libpng's writer stay out.
set(host_shared audio_pacer compose compose_scalar crc32_fold crc32_portable game_run harness host_options key_codes key_holder
    key_map key_script png_stored program_place records_lock trace_file version wav_file)
list(TRANSFORM host_shared PREPEND ${CMAKE_SOURCE_DIR}/src/host/)
list(TRANSFORM host_shared APPEND .cpp)
zoltrax_folder_library(host_shared SOURCES ${host_shared} DEPS ${zoltrax_uses_host})

set(web_dir ${CMAKE_SOURCE_DIR}/src/host/web)

# The headless program for node, reading and writing the host's files.
add_executable(zoltrax_node ${web_dir}/node_main.cpp ${web_dir}/headless_run.cpp ${web_dir}/png_file.cpp)
target_link_libraries(zoltrax_node PRIVATE zoltrax_host_shared)
target_link_options(zoltrax_node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
set_target_properties(zoltrax_node PROPERTIES OUTPUT_NAME zoltrax RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node)
add_custom_command(TARGET zoltrax_node POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${native_data}/zoltrax.pak ${CMAKE_BINARY_DIR}/node/zoltrax.pak)

# The page: the program for the browser, waiting for the display's edges
# (and for IndexedDB) by handing the page back to the browser (ASYNCIFY).
set(page_imports page_prepare page_store_records)
list(JOIN page_imports "," page_imports)
add_executable(zoltrax_page ${web_dir}/page_main.cpp ${web_dir}/page_monitor.cpp ${web_dir}/page_input.cpp
  ${web_dir}/page_audio.cpp ${web_dir}/page_records.cpp ${web_dir}/dom_keys.cpp ${web_dir}/headless_run.cpp
  ${web_dir}/png_file.cpp)
target_link_libraries(zoltrax_page PRIVATE zoltrax_host_shared)
target_link_options(zoltrax_page PRIVATE -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=createZoltrax
  -sASYNCIFY=1 "-sASYNCIFY_IMPORTS=[${page_imports}]" -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1
  -sINVOKE_RUN=0 -lidbfs.js "-sEXPORTED_RUNTIME_METHODS=[FS,callMain,ccall,UTF8ToString]"
  "-sEXPORTED_FUNCTIONS=[_main,_malloc,_free]")
set(site ${CMAKE_BINARY_DIR}/site)
set_target_properties(zoltrax_page PROPERTIES OUTPUT_NAME zoltrax RUNTIME_OUTPUT_DIRECTORY ${site})
file(GLOB site_sources CONFIGURE_DEPENDS ${web_dir}/site/*)
add_custom_target(zoltrax_site ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${site_sources} ${site}/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${native_data}/zoltrax.pak ${native_data}/zolt.dat ${site}/
  DEPENDS zoltrax_page ${site_sources} ${native_data}/zoltrax.pak ${native_data}/zolt.dat)
