# The window tests run the final program under Xvfb, each without and with a
# window manager (one that carries out EWMH's fullscreen and focus requests
# and frames its windows); closing the window is asked for the way a window
# manager asks.
find_package(X11 REQUIRED)
foreach(tool x11_close_window x11_drop_focus x11_other_window)
  add_executable(${tool} ${CMAKE_CURRENT_SOURCE_DIR}/host/window/tools/${tool}.c)
  target_link_libraries(${tool} PRIVATE X11::X11)
endforeach()
target_compile_options(x11_close_window PRIVATE -Wno-conversion)
# The game's shot fitted the way the window fits it, for the fit's picture.
add_executable(picture_fit ${CMAKE_CURRENT_SOURCE_DIR}/host/window/tools/picture_fit.cpp)
target_link_libraries(picture_fit PRIVATE zoltrax_host_display)
set(window_managers none openbox)
# Under the sanitizers, the window's system libraries (D-Bus, the X client
# libraries SDL opens and closes) keep blocks to the end: leak checking is
# left to the headless tests, which run all of the program's own code.
# The window reads the user's key map (and makes it on first start): the
# tests keep theirs in the build folder.
set(window_test_env ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/window_test_config)
set(under_xvfb bash ${CMAKE_CURRENT_SOURCE_DIR}/host/window/under_xvfb.sh)
set(window_program ${CMAKE_BINARY_DIR}/zoltrax ${CMAKE_BINARY_DIR}/zolt.dat)
foreach(wm ${window_managers})
  if(wm STREQUAL "none")
    set(suffix "")
    set(wm_option "")
  else()
    set(suffix "_${wm}")
    set(wm_option "--wm=${wm}")
  endif()
  add_test(NAME host_window_under_xvfb${suffix}
    COMMAND ${under_xvfb} ${wm_option} bash ${CMAKE_CURRENT_SOURCE_DIR}/host/window/window_test.sh ${window_program}
            $<TARGET_FILE:x11_close_window>)
  set_tests_properties(host_window_under_xvfb${suffix} PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE
                       ENVIRONMENT "${window_test_env}")
  # The window's scale on three screens, fullscreen and back on the larger
  # two (at the whole scale asked for, and by the fit that 1366 x 768 takes
  # by default); under a window manager also above a panel that leaves too
  # little room for scale 2 with the window's frame.
  set(screens "1024x768 1 2" "1920x1080 2 3 fullscreen integer" "1366x768 1 2 fullscreen fit=$<TARGET_FILE:picture_fit>")
  if(wm_option)
    list(APPEND screens "1300x850 1 2 panel=40")
  endif()
  foreach(screen ${screens})
    separate_arguments(screen)
    list(GET screen 0 size)
    set(name ${size})
    if(screen MATCHES "panel")
      string(APPEND name _panel)
    endif()
    add_test(NAME host_window_screen_${name}${suffix}
      COMMAND ${under_xvfb} --screen=${size} ${wm_option}
              bash ${CMAKE_CURRENT_SOURCE_DIR}/host/window/window_screen_test.sh ${window_program}
              $<TARGET_FILE:x11_other_window> ${screen})
    set_tests_properties(host_window_screen_${name}${suffix} PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE
                         ENVIRONMENT "${window_test_env}")
  endforeach()
  # Focus loss pauses the machine.
  add_test(NAME host_window_focus_under_xvfb${suffix}
    COMMAND ${under_xvfb} ${wm_option} bash ${CMAKE_CURRENT_SOURCE_DIR}/host/window/window_focus_test.sh ${window_program}
            $<TARGET_FILE:x11_drop_focus> $<TARGET_FILE:x11_other_window>)
  set_tests_properties(host_window_focus_under_xvfb${suffix} PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE
                       ENVIRONMENT "${window_test_env}")
endforeach()
# The picture after line-by-line updates, with each renderer.
add_test(NAME host_window_picture_under_xvfb
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/host/window/under_xvfb.sh --screen=1920x1080
          bash ${CMAKE_CURRENT_SOURCE_DIR}/host/window/window_picture_test.sh
          ${CMAKE_BINARY_DIR}/zoltrax ${CMAKE_BINARY_DIR}/zolt.dat)
set_tests_properties(host_window_picture_under_xvfb PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE ENVIRONMENT "${window_test_env}")
# window_check(name [argument...]): tests/host/window/tools/window_<name>_check.cpp,
# built with the window's own objects, run as host_window_<name>_under_xvfb.
function(window_check name)
  add_executable(window_${name}_check ${CMAKE_CURRENT_SOURCE_DIR}/host/window/tools/window_${name}_check.cpp)
  target_link_libraries(window_${name}_check PRIVATE zoltrax_host_window zoltrax_dos)
  target_include_directories(window_${name}_check PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  add_test(NAME host_window_${name}_under_xvfb
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/host/window/under_xvfb.sh $<TARGET_FILE:window_${name}_check> ${ARGN})
  set_tests_properties(host_window_${name}_under_xvfb PROPERTIES TIMEOUT 60 RUN_SERIAL TRUE
                       ENVIRONMENT "${window_test_env}")
endfunction()
window_check(pad)       # a virtual game controller on the joystick lines
window_check(keymap)    # a key map that swaps two keys, seen in the PC-98 key table
window_check(renderer)  # the renderer the window draws with where OpenGL is a software rasteriser
window_check(sound ${CMAKE_BINARY_DIR}/window_sound_check.raw)  # SDL's disk audio driver, on real time
