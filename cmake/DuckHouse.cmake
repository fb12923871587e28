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

# dh_bench(NAME SOURCES ... [DEPS ...] [NO_MAIN]): a Google Benchmark executable, built, never
# run as a test. Every benchmark counts heap allocations (bench/support/alloc_counter.h);
# NO_MAIN leaves out Google Benchmark's main for a program with its own.
function(dh_bench name)
  cmake_parse_arguments(ARG "NO_MAIN" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} dh_bench_alloc dh_warnings)
  if(NOT ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE benchmark::benchmark_main)
  endif()
endfunction()

# dh_link_game(TARGET LIBS...): links libraries whole into TARGET. Gameplay and platform
# libraries register their types with static registration objects (platform/reflect); the
# linker would drop those from a static library nothing else references, so executables and
# tests that need the registered types (the loader, `duckhouse check`, scenario tests) link
# them through this function. A library may also be another library's ordinary dependency
# (the whole archive comes first, so its later occurrences add nothing twice), which the
# WHOLE_ARCHIVE link feature does not allow.
function(dh_link_game target)
  # Libraries that depend on each other in a cycle are repeated on the link line; linking a
  # repeated archive whole defines its symbols twice. So each archive is linked whole once,
  # ahead of everything else, and the ordinary link line follows for the dependencies.
  set(files "")
  foreach(lib IN LISTS ARGN)
    string(APPEND files " $<TARGET_FILE:${lib}>")
  endforeach()
  target_link_libraries(${target} PRIVATE ${ARGN})
  target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive${files} -Wl,--no-whole-archive")
endfunction()
