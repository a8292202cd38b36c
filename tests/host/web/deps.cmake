# The browser build's tests: its node program plays the golden replays
# (ZOLTRAX_WEB_BUILD, made by ./build.sh web), and the page runs in
# headless chromium.
set(ZOLTRAX_WEB_BUILD ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "browser build folder the web tests use")
set(web_test_definitions ZOLTRAX_WEB_BUILD="${ZOLTRAX_WEB_BUILD}" ZOLTRAX_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/shell/golden")
target_compile_definitions(test_host_web PRIVATE ${web_test_definitions})
target_link_libraries(test_host_web PRIVATE zoltrax_host_monitor)

# The key script of a practice race for the page, written once by a program
# of its own (the native program races it first) before the page tests.
add_executable(web_pilot_keys ${CMAKE_CURRENT_SOURCE_DIR}/host/web/tools/pilot_keys.cpp)
target_link_libraries(web_pilot_keys PRIVATE zoltrax_host_common zoltrax_dos zoltrax_shell GTest::gtest_main)
target_include_directories(web_pilot_keys PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/host/web)
target_compile_definitions(web_pilot_keys PRIVATE ${web_test_definitions}
  ZOLTRAX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZOLTRAX_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_test(NAME host_web_pilot_keys COMMAND web_pilot_keys WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(host_web_pilot_keys PROPERTIES FIXTURES_SETUP pilot_keys)

# The page in headless chromium (node's own test runner): it needs the
# site, the native program and the key script. The page is the browser
# build's alone, the same under a sanitized native build: it runs once, in
# the plain one.
if(ZOLTRAX_SANITIZE)
  return()
endif()
find_program(ZOLTRAX_NODE node)
find_program(ZOLTRAX_CHROMIUM chromium)
add_test(NAME host_web_page COMMAND ${ZOLTRAX_NODE} --test ${CMAKE_CURRENT_SOURCE_DIR}/host/web/page_test.mjs)
set_tests_properties(host_web_page PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED pilot_keys
  ENVIRONMENT "ZOLTRAX_SITE=${ZOLTRAX_WEB_BUILD}/site;ZOLTRAX_PROGRAM=${CMAKE_BINARY_DIR}/zoltrax;ZOLTRAX_PAGE_FILES=${CMAKE_BINARY_DIR}/web;ZOLTRAX_CHROMIUM=${ZOLTRAX_CHROMIUM}")
