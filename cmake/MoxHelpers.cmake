# The GoogleTest header, compiled once for every test program: the test
# programs reuse this target's precompiled header instead of parsing gtest.h
# in each of their sources. A header only fits sources compiled with the same
# code model; Qt makes its users -fPIC, so the holder and every test program
# are compiled -fPIC (which wins over the executables' -fPIE).
set(MOX_GTEST_PCH_OPTIONS -fPIC -Winvalid-pch)
function(mox_gtest_pch_target)
  if(TARGET mox_gtest_pch)
    return()
  endif()
  add_library(mox_gtest_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/GTestPch.cpp)
  target_link_libraries(mox_gtest_pch PRIVATE GTest::gtest)
  target_compile_options(mox_gtest_pch PRIVATE ${MOX_GTEST_PCH_OPTIONS})
  target_precompile_headers(mox_gtest_pch PRIVATE <gtest/gtest.h>)
  set_target_properties(mox_gtest_pch PROPERTIES UNITY_BUILD OFF)
endfunction()

# mox_add_gtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest executable; every test in it becomes a ctest test (with the
# labels, for ctest -L). Tests run headless (offscreen Qt) and each takes its
# own temporary registry through the test support library, never the user's.
function(mox_add_gtest name)
  if(NOT MOX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  set(labels)
  if(ARG_LABELS)
    set(labels LABELS "${ARG_LABELS}")
  endif()
  mox_gtest_pch_target()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_precompile_headers(${name} REUSE_FROM mox_gtest_pch)
  # -Winvalid-pch: a precompiled header that does not fit the flags would be
  # parsed as text again without a word; say so instead.
  target_compile_options(${name} PRIVATE ${MOX_GTEST_PCH_OPTIONS})
  # Test programs share the precompiled GoogleTest header instead of being
  # built as one unit.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests UNITY_BUILD OFF)
  target_compile_definitions(${name} PRIVATE
    MOX_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    MOX_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/tests"
    MOX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${labels} ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUORIN_REGISTRY=${CMAKE_BINARY_DIR}/tests/unused-registry")
endfunction()

# mox_module(<name> SOURCES <files...> LIBS <targets...>)
# A run-time loaded module: <name>.so in build/bin without the "lib" prefix,
# registered into the build tree's registry after linking.
function(mox_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
  mox_register_module(${name})
endfunction()

# mox_test_module(<name> SOURCES <files...> LIBS <targets...>)
# A module only the tests load: <name>.so in build/tests (MOX_TEST_BIN_DIR of
# the test programs), so that build/bin holds the delivered modules alone.
# A copy left in build/bin by an older build is removed.
function(mox_test_module name)
  mox_module(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  file(REMOVE "${CMAKE_BINARY_DIR}/bin/${name}.so")
endfunction()

# --- Resources -------------------------------------------------------------
# Resource scripts (.rc, UTF-8) are compiled by the cross resource compiler into
# the standard 32-bit .res format. The host C preprocessor expands them, so an
# .rc can #include a header of ids shared with the C++ code.
find_program(MOX_WINDRES NAMES x86_64-w64-mingw32-windres windres)
find_program(MOX_RC_CPP NAMES cpp)

# mox_compile_rc(<out.res> <in.rc> [DEPENDS <files...>] [INCLUDE_DIRS <dirs...>])
# Compiles one .rc into <out.res> (relative paths: out under the current binary
# dir, in under the current source dir). Headers the .rc includes are tracked
# through the preprocessor's depfile; list bitmaps, icons and other files it
# reads under DEPENDS. Include path: the .rc's directory, the repository root,
# then INCLUDE_DIRS.
function(mox_compile_rc out_res in_rc)
  cmake_parse_arguments(ARG "" "" "DEPENDS;INCLUDE_DIRS" ${ARGN})
  if(NOT MOX_WINDRES OR NOT MOX_RC_CPP)
    message(FATAL_ERROR "mox_compile_rc: x86_64-w64-mingw32-windres and cpp are needed (binutils-mingw-w64-x86-64, cpp)")
  endif()
  get_filename_component(rc_abs "${in_rc}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(out_abs "${out_res}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  get_filename_component(rc_dir "${rc_abs}" DIRECTORY)
  get_filename_component(out_dir "${out_abs}" DIRECTORY)
  get_filename_component(out_name "${out_abs}" NAME)
  string(SHA1 out_hash "${out_abs}")
  string(SUBSTRING "${out_hash}" 0 8 out_hash)
  # Depfiles stay out of the output directory (build/bin holds deliverables only).
  set(depfile "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/mox_rc/${out_name}-${out_hash}.d")
  set(includes -I "${rc_dir}" -I "${CMAKE_SOURCE_DIR}")
  foreach(dir IN LISTS ARG_INCLUDE_DIRS)
    get_filename_component(dir_abs "${dir}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND includes -I "${dir_abs}")
  endforeach()
  # windres hands a user-given preprocessor only its own -I/-D options, so the
  # language, RC_INVOKED and the depfile request are passed one by one.
  # -c 65001: the scripts are UTF-8 (windres assumes 1252 otherwise).
  add_custom_command(
    OUTPUT "${out_abs}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}" "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/mox_rc"
    COMMAND "${MOX_WINDRES}"
            "--preprocessor=${MOX_RC_CPP}"
            --preprocessor-arg=-xc
            --preprocessor-arg=-DRC_INVOKED
            --preprocessor-arg=-MD
            --preprocessor-arg=-MT --preprocessor-arg=${out_abs}
            --preprocessor-arg=-MF --preprocessor-arg=${depfile}
            -c 65001 ${includes}
            -O res -i "${rc_abs}" -o "${out_abs}"
    MAIN_DEPENDENCY "${rc_abs}"
    DEPENDS ${ARG_DEPENDS}
    DEPFILE "${depfile}"
    WORKING_DIRECTORY "${rc_dir}"
    COMMENT "Compiling resources ${in_rc}"
    VERBATIM)
endfunction()

# mox_language_library(<BaseNameLANG> <in.rc> [DEPENDS ...] [INCLUDE_DIRS ...])
# A language resource library: build/bin/<BaseNameLANG>.res beside the modules
# (e.g. Mox5DEU.res), built by the target <BaseNameLANG>_res as part of ALL.
function(mox_language_library name in_rc)
  set(out "${CMAKE_BINARY_DIR}/bin/${name}.res")
  mox_compile_rc("${out}" "${in_rc}" ${ARGN})
  add_custom_target(${name}_res ALL DEPENDS "${out}")
endfunction()

# mox_embed_resources(<target> <in.rc> [DEPENDS ...] [INCLUDE_DIRS ...])
# Compiles the .rc and places the .res bytes into the ELF file of <target>
# (an executable or a shared module) as the section ".mox_res", allocated and
# marked to be retained by the linker. The library platform/resources finds it
# again from the file's path (loadEmbeddedResources, versionInfoOfFile).
function(mox_embed_resources target in_rc)
  set(res "${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded.res")
  set(src "${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded_res.c")
  mox_compile_rc("${res}" "${in_rc}" ${ARGN})
  file(WRITE "${src}.in"
    "/* Generated: embeds ${target}_embedded.res as the section .mox_res. */\n"
    "__asm__(\".pushsection .mox_res,\\\"aR\\\",@progbits\\n\"\n"
    "        \".balign 4\\n\"\n"
    "        \".incbin \\\"${res}\\\"\\n\"\n"
    "        \".popsection\\n\");\n")
  configure_file("${src}.in" "${src}" COPYONLY)
  target_sources(${target} PRIVATE "${src}" "${res}")
  # The C stub takes no precompiled header (test programs reuse a C++ one).
  # It is compiled on its own: inside a unity source the dependency on the
  # resource file is lost, and a changed text would not reach the program.
  set_source_files_properties("${src}" PROPERTIES OBJECT_DEPENDS "${res}" SKIP_PRECOMPILE_HEADERS ON
                              SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# --- Registration of modules ----------------------------------------------
# Every mox_module registers itself into the build tree's registry
# (MOX_BUILD_REGISTRY) right after it is linked, through the regsvr tool of
# platform/automation, so that programs run from the build tree find its
# classes. A module without DllRegisterServer (one loaded by file name, such
# as a tool's library) is passed over. Registration fails the build only when
# a component server's own DllRegisterServer fails.
function(mox_register_module name)
  add_dependencies(${name} regsvr)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${MOX_BUILD_REGISTRY}"
    COMMAND ${CMAKE_COMMAND} -E env "QUORIN_REGISTRY=${MOX_BUILD_REGISTRY}"
            $<TARGET_FILE:regsvr> --if-server $<TARGET_FILE:${name}>
    COMMENT "Registering ${name} in ${MOX_BUILD_REGISTRY}"
    VERBATIM)
endfunction()

