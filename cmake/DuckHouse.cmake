# dh_library(NAME SOURCES ... [DEPS ...]): a static library of our own code under the
# project's warning flags, with the repository root on its include path.
function(dh_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE dh_warnings)
  set_property(GLOBAL APPEND PROPERTY DH_LIBRARIES ${name})
endfunction()

# dh_link_check(LIB): an empty program that links LIB whole with nothing but the libraries LIB
# lists, so the build fails when LIB uses a library it does not list (or one that only a
# cycle back to LIB would bring). Nothing runs it; linking it is the check.
function(dh_link_check lib)
  set(name link_check_${lib})
  add_executable(${name} ${PROJECT_SOURCE_DIR}/cmake/link_check_main.cpp)
  target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>" dh_warnings)
  # Only the link matters; keep the outputs small.
  target_link_options(${name} PRIVATE -s)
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
  # A library can occur more than once on the link line; linking a repeated archive whole
  # defines its symbols twice. So each archive is linked whole once,
  # ahead of everything else, and the ordinary link line follows for the dependencies.
  set(files "")
  foreach(lib IN LISTS ARGN)
    string(APPEND files " $<TARGET_FILE:${lib}>")
  endforeach()
  target_link_libraries(${target} PRIVATE ${ARGN})
  target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive${files} -Wl,--no-whole-archive")
endfunction()

# dh_library_deps(LIB OUT): LIB and every library of ours it depends on, directly or not.
function(dh_library_deps lib out)
  set(seen "")
  set(todo ${lib})
  while(todo)
    list(POP_FRONT todo next)
    if(next IN_LIST seen OR NOT TARGET ${next})
      continue()
    endif()
    list(APPEND seen ${next})
    get_target_property(deps ${next} INTERFACE_LINK_LIBRARIES)
    if(deps)
      list(APPEND todo ${deps})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# dh_check_includes(LIBS...): fails the configuration when a library's files include a header
# of one of our libraries that the library does not depend on (a lower library including a
# higher one's header, say). A header belongs to the library built from the .cpp of the same
# name, else to the libraries built in its folder.
function(dh_check_includes)
  foreach(lib IN LISTS ARGN)
    get_target_property(dir ${lib} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    get_target_property(srcs ${lib} SOURCES)
    set(files_${lib} "")
    foreach(src IN LISTS srcs)
      get_filename_component(stem ${src} NAME_WE)
      set(owner_${rel}/${stem}.h ${lib})
      list(APPEND files_${lib} ${dir}/${src})
      if(EXISTS ${dir}/${stem}.h)
        list(APPEND files_${lib} ${dir}/${stem}.h)
      endif()
    endforeach()
    list(APPEND folder_${rel} ${lib})
  endforeach()
  foreach(lib IN LISTS ARGN)
    dh_library_deps(${lib} allowed)
    foreach(file IN LISTS files_${lib})
      file(STRINGS ${file} lines REGEX "^#include \"")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
        get_filename_component(folder ${header} DIRECTORY)
        if(DEFINED owner_${header})
          set(owners ${owner_${header}})
        elseif(DEFINED folder_${folder})
          set(owners ${folder_${folder}})
        else()
          continue()
        endif()
        set(ok FALSE)
        foreach(owner IN LISTS owners)
          if(owner IN_LIST allowed)
            set(ok TRUE)
          endif()
        endforeach()
        if(NOT ok)
          file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${file})
          message(SEND_ERROR "${shown} includes ${header} (${owners}), which ${lib} does not depend on")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
