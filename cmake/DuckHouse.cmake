# dh_library(NAME SOURCES ... [DEPS ...]): a static library of our own code under the
# project's warning flags, with the repository root on its include path.
function(dh_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE dh_warnings)
endfunction()

# dh_test(NAME SOURCES ... [DEPS ...]): a GoogleTest executable registered with CTest.
function(dh_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} dh_test_support GTest::gtest_main GTest::gmock dh_warnings)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "DH_DATA_DIR=${DH_DATA_DIR}")
endfunction()

# dh_bench(NAME SOURCES ... [DEPS ...]): a Google Benchmark executable, built, never run as a test.
function(dh_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main dh_warnings)
endfunction()

# dh_link_game(TARGET LIBS...): links libraries whole into TARGET. Gameplay and platform
# libraries register their types with static registration objects (platform/reflect); the
# linker would drop those from a static library nothing else references, so executables and
# tests that need the registered types (the loader, `duckhouse check`, scenario tests) link
# them through this function.
function(dh_link_game target)
  foreach(lib IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    # The library may also come in as another library's dependency: link it whole there too
    # (CMake refuses one item with two link features).
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
  endforeach()
endfunction()
