# The window test runs the final program under Xvfb; closing the window is
# asked for the way a window manager asks.
find_package(X11 REQUIRED)
add_executable(x11_close_window ${CMAKE_CURRENT_SOURCE_DIR}/host/tools/x11_close_window.c)
target_link_libraries(x11_close_window PRIVATE X11::X11)
target_compile_options(x11_close_window PRIVATE -Wno-conversion)
add_test(NAME host_window_under_xvfb
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/host/under_xvfb.sh bash ${CMAKE_CURRENT_SOURCE_DIR}/host/window_test.sh
          ${CMAKE_BINARY_DIR}/zoltrax ${CMAKE_BINARY_DIR}/zolt.dat $<TARGET_FILE:x11_close_window>)
# Under the sanitizers, the window's system libraries (D-Bus, the X client
# libraries SDL opens and closes) keep blocks to the end: leak checking is
# left to the headless tests, which run all of the program's own code.
set(window_test_env ASAN_OPTIONS=detect_leaks=0)
set_tests_properties(host_window_under_xvfb PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE ENVIRONMENT "${window_test_env}")
if(TARGET zoltrax)
  add_dependencies(test_host zoltrax)
endif()

# A virtual game controller on the window's joystick lines, under Xvfb.
if(ZOLTRAX_WINDOW)
  add_executable(window_pad_check ${CMAKE_CURRENT_SOURCE_DIR}/host/tools/window_pad_check.cpp
                                  ${CMAKE_SOURCE_DIR}/src/host/window_monitor.cpp
                                  ${CMAKE_SOURCE_DIR}/src/host/window_audio.cpp)
  target_link_libraries(window_pad_check PRIVATE zoltrax_host PkgConfig::SDL2)
  add_test(NAME host_window_pad_under_xvfb
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/host/under_xvfb.sh $<TARGET_FILE:window_pad_check>)
  set_tests_properties(host_window_pad_under_xvfb PROPERTIES TIMEOUT 60 RUN_SERIAL TRUE ENVIRONMENT "${window_test_env}")
  # The window's sound through SDL's disk audio driver, on real time.
  add_executable(window_sound_check ${CMAKE_CURRENT_SOURCE_DIR}/host/tools/window_sound_check.cpp
                                    ${CMAKE_SOURCE_DIR}/src/host/window_monitor.cpp
                                    ${CMAKE_SOURCE_DIR}/src/host/window_audio.cpp)
  target_link_libraries(window_sound_check PRIVATE zoltrax_host PkgConfig::SDL2)
  add_test(NAME host_window_sound_under_xvfb
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/host/under_xvfb.sh $<TARGET_FILE:window_sound_check>
            ${CMAKE_BINARY_DIR}/window_sound_check.raw)
  set_tests_properties(host_window_sound_under_xvfb PROPERTIES TIMEOUT 60 RUN_SERIAL TRUE ENVIRONMENT "${window_test_env}")
endif()

# The installed program: files in place, records in the user's data folder.
add_test(NAME host_install COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/host/install_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(host_install PROPERTIES TIMEOUT 120)
if(TARGET zoltrax_icons)
  add_dependencies(test_host zoltrax_icons)
endif()
