# The browser build's tests: its node program plays the golden replays
# (ZOLTRAX_WEB_BUILD, made by ./build.sh web), and the page runs in
# headless chromium.
set(ZOLTRAX_WEB_BUILD ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "browser build folder the web tests use")
target_compile_definitions(test_web PRIVATE ZOLTRAX_WEB_BUILD="${ZOLTRAX_WEB_BUILD}"
  ZOLTRAX_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/shell/golden")
target_link_libraries(test_web PRIVATE zoltrax_host)

# The page in headless chromium (node's own test runner): it needs the
# site, the native program and the key script the native tests leave.
find_program(ZOLTRAX_NODE node)
find_program(ZOLTRAX_CHROMIUM chromium)
add_test(NAME web_page COMMAND ${ZOLTRAX_NODE} --test ${CMAKE_CURRENT_SOURCE_DIR}/web/page_test.mjs)
set_tests_properties(web_page PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED pilot_keys
  ENVIRONMENT "ZOLTRAX_SITE=${ZOLTRAX_WEB_BUILD}/site;ZOLTRAX_PROGRAM=${CMAKE_BINARY_DIR}/zoltrax;ZOLTRAX_PAGE_FILES=${CMAKE_BINARY_DIR}/web;ZOLTRAX_CHROMIUM=${ZOLTRAX_CHROMIUM}")
# The key script comes from the native test that writes it, run first.
add_test(NAME web_pilot_keys COMMAND test_web --gtest_filter=PilotKeys.* WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(web_pilot_keys PROPERTIES FIXTURES_SETUP pilot_keys)
