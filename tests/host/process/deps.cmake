# The program's own runs: its answers to bad input and hostile conditions,
# and the installed program (files in place, records in the user's data
# folder).
if(TARGET zoltrax)
  add_dependencies(test_host_process zoltrax)
endif()
if(TARGET zoltrax_icons)
  add_dependencies(test_host_process zoltrax_icons)
endif()
add_test(NAME host_install COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/host/process/install_test.sh ${CMAKE_BINARY_DIR}
                                   ${ZOLTRAX_INSTALL_BINDIR} ${ZOLTRAX_INSTALL_DATADIR})
set_tests_properties(host_install PROPERTIES TIMEOUT 120 RESOURCE_LOCK ${install_lock})
