# mox_add_gtest(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; every test in it becomes a ctest test. Tests run
# headless (offscreen Qt) and each takes its own temporary registry through the
# test support library, never the user's.
function(mox_add_gtest name)
  if(NOT MOX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    MOX_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    MOX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUORIN_REGISTRY=${CMAKE_BINARY_DIR}/tests/unused-registry")
endfunction()

# mox_module(<name> SOURCES <files...> LIBS <targets...>)
# A run-time loaded module: <name>.so in build/bin without the "lib" prefix.
function(mox_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
endfunction()
