# add_unit_test(<name> SOURCES <files...> [LIBS <targets...>] [WRAPPER <cmd...>])
#
# One QtTest executable per call, registered with ctest. Every test runs headless
# (offscreen platform) with its own throw-away HOME and XDG folders, so settings,
# keychains and caches never touch the developer's own or another test's.
function(add_unit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;WRAPPER" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test silverbrook_warnings ${T_LIBS})
  set(home ${CMAKE_CURRENT_BINARY_DIR}/home/${name})
  add_test(NAME ${name} COMMAND ${T_WRAPPER} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/run;SILVERBROOK_TEST_HOME=${home}")
  file(MAKE_DIRECTORY ${home}/config ${home}/data ${home}/cache ${home}/run)
  file(CHMOD ${home}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
