# shop_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [LABELS l ...] [SERIAL])
# A QtTest executable registered with CTest, run on the offscreen platform
# with a private home, registry file and XDG folders so no test touches the
# user's own settings. Suites run side by side (make test runs ctest in
# parallel): those labelled "cups" share the one private CUPS server, whose
# queues and default printer they change, so they take turns. SERIAL runs a
# suite alone, for one that must see the shared servers quiet.
function(shop_add_test)
  cmake_parse_arguments(T "SERIAL" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(_tmp ${CMAKE_BINARY_DIR}/testhome/${T_NAME})
  file(MAKE_DIRECTORY ${_tmp} ${_tmp}/home)
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${_tmp}/home;XDG_RUNTIME_DIR=${_tmp};XDG_CONFIG_HOME=${_tmp}/config;XDG_STATE_HOME=${_tmp}/state;XDG_CACHE_HOME=${_tmp}/cache;XDG_DATA_HOME=${_tmp}/data;SHOP_REGISTRY_FILE=${_tmp}/registry.txt;SHOP_SOURCE_DIR=${CMAKE_SOURCE_DIR};SHOP_BINARY_DIR=${CMAKE_BINARY_DIR};${T_ENV}")
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
  # A clean build has no timings of earlier runs: the suites that take turns
  # on the CUPS server, and those on real shops, start before the quick ones;
  # one that runs alone waits for the others at the end instead.
  if(T_SERIAL)
    set_tests_properties(${T_NAME} PROPERTIES RUN_SERIAL TRUE)
  elseif("cups" IN_LIST T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK cups COST 100)
  elseif("database" IN_LIST T_LABELS OR "postgresql" IN_LIST T_LABELS OR "reliability" IN_LIST T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES COST 50)
  endif()
  if(T_TIMEOUT)
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
  else()
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 300)
  endif()
endfunction()
