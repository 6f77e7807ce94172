# Language support: what the base library needs of the platform stand-ins,
# the tool that sends "CHANGE_LANGUAGE", and the test libraries.
target_link_libraries(mox_base PUBLIC mox_registry mox_resources)

add_executable(mox-change-language ${CMAKE_CURRENT_SOURCE_DIR}/tools/ChangeLanguage.cpp)
target_link_libraries(mox-change-language PRIVATE mox_base)

if(TARGET base_tests)
  set(nls_dir ${CMAKE_CURRENT_BINARY_DIR}/nls)
  set(nls_libraries)
  foreach(lib NlsTestDEU NlsTestENG NlsSecondDEU NlsEqualDEU NlsOlderDEU NlsNewerDEU NlsNoVersionDEU)
    mox_compile_rc(${nls_dir}/${lib}.res ${CMAKE_CURRENT_SOURCE_DIR}/tests/data/${lib}.rc)
    list(APPEND nls_libraries ${nls_dir}/${lib}.res)
  endforeach()
  add_custom_target(nls_test_libraries DEPENDS ${nls_libraries})
  add_dependencies(base_tests nls_test_libraries mox-change-language)
  # The test program carries a version and built-in texts like a real module.
  mox_embed_resources(base_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/data/NlsTestProgram.rc)
  target_link_libraries(base_tests PRIVATE mox_testing)
  target_compile_definitions(base_tests PRIVATE MOX_NLS_LIBRARY_DIR="${nls_dir}")
endif()

# Menu and dialog texts of live windows through the UI layer.
add_library(mox_nls_ui STATIC ${CMAKE_CURRENT_SOURCE_DIR}/ui/NlsRequestDispatch.cpp
                           ${CMAKE_CURRENT_SOURCE_DIR}/ui/NlsWindowTransfer.cpp
                           ${CMAKE_CURRENT_SOURCE_DIR}/ui/NlsImages.cpp
                           ${CMAKE_CURRENT_SOURCE_DIR}/ui/NlsQtTranslations.cpp)
target_link_libraries(mox_nls_ui PUBLIC mox_base mox_ui)

if(MOX_BUILD_TESTS)
  set(nls_ui_dir ${CMAKE_CURRENT_BINARY_DIR}/nls_ui)
  foreach(code DEU ENG)
    mox_compile_rc(${nls_ui_dir}/NlsWindows${code}.res ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests/data/NlsWindows${code}.rc)
  endforeach()
  add_custom_target(nls_ui_test_libraries DEPENDS ${nls_ui_dir}/NlsWindowsDEU.res ${nls_ui_dir}/NlsWindowsENG.res)
  mox_add_gtest(nls_ui_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests/NlsWindowTextsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ui/tests/NlsQtTranslationsTest.cpp
    LIBS mox_nls_ui mox_ui_testing mox_testing)
  add_dependencies(nls_ui_tests nls_ui_test_libraries)
  target_compile_definitions(nls_ui_tests PRIVATE MOX_NLS_UI_LIBRARY_DIR="${nls_ui_dir}")
endif()
