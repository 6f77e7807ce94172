# Coverage feedback for the libFuzzer targets. The fuzz entry alone compiled
# with -fsanitize=fuzzer leaves the fuzzer blind to the libraries it drives, so
# each libFuzzer target links instrumented copies of the project's static
# libraries it uses (-fsanitize=fuzzer-no-link). The copies serve the fuzz
# targets only: programs, modules and tests keep the plain libraries, which
# would not link without the fuzzer's runtime.

# The instrumented copy of the project library lib (and, in turn, of the
# project libraries it links) in out.
function(mox_fuzz_instrumented lib out)
  set(copy ${lib}_fuzzcov)
  if(NOT TARGET ${copy})
    get_target_property(type ${lib} TYPE)
    get_target_property(dir ${lib} SOURCE_DIR)
    get_target_property(sources ${lib} SOURCES)
    set(files)
    foreach(s IN LISTS sources)
      if(IS_ABSOLUTE "${s}" OR s MATCHES "^\\$<")
        list(APPEND files "${s}")
      else()
        list(APPEND files "${dir}/${s}")
      endif()
    endforeach()
    add_library(${copy} STATIC EXCLUDE_FROM_ALL ${files})
    foreach(prop INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS INTERFACE_INCLUDE_DIRECTORIES
                 INTERFACE_COMPILE_DEFINITIONS INTERFACE_SYSTEM_INCLUDE_DIRECTORIES AUTOMOC AUTOUIC AUTORCC)
      get_target_property(value ${lib} ${prop})
      if(value)
        set_property(TARGET ${copy} PROPERTY ${prop} "${value}")
      endif()
    endforeach()
    get_target_property(links ${lib} LINK_LIBRARIES)
    set(copies)
    foreach(l IN LISTS links)
      if(TARGET ${l} AND l MATCHES "^mox_")
        get_target_property(ltype ${l} TYPE)
        if(ltype STREQUAL "STATIC_LIBRARY")
          mox_fuzz_instrumented(${l} lcopy)
          list(APPEND copies ${lcopy})
          continue()
        endif()
      endif()
      # Imported targets (Qt6::Widgets) are known only where they were found.
      if(NOT TARGET ${l} AND l MATCHES "^([A-Za-z0-9_]+)::(.+)$")
        find_package(${CMAKE_MATCH_1} REQUIRED COMPONENTS ${CMAKE_MATCH_2})
      endif()
      if(l)
        list(APPEND copies ${l})
      endif()
    endforeach()
    target_link_libraries(${copy} PUBLIC ${copies})
    target_compile_options(${copy} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  set(${out} ${copy} PARENT_SCOPE)
endfunction()

# A libFuzzer program from its own sources, linking instrumented copies of libs.
function(mox_add_libfuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  foreach(lib IN LISTS F_LIBS)
    mox_fuzz_instrumented(${lib} copy)
    target_link_libraries(${name} PRIVATE ${copy})
  endforeach()
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
