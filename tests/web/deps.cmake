# The browser build's tests: its node program plays the golden replays
# (ZOLTRAX_WEB_BUILD, made by ./build.sh web), and the page runs in
# headless chromium.
set(ZOLTRAX_WEB_BUILD ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "browser build folder the web tests use")
target_compile_definitions(test_web PRIVATE ZOLTRAX_WEB_BUILD="${ZOLTRAX_WEB_BUILD}"
  ZOLTRAX_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/shell/golden")
target_link_libraries(test_web PRIVATE zoltrax_host)
