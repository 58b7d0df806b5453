# Shared build settings: every library links zorels_common for the include
# root, the warning level and the sanitizer flags.
add_library(zorels_common INTERFACE)
target_include_directories(zorels_common INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_options(zorels_common INTERFACE -Wall -Wextra)

if(ZORELS_FUZZ)
  # Libraries carry coverage counters so the fuzzers can explore them.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(ZORELS_SANITIZE)
  # vptr checks would make every virtual call into a module need that
  # module's type information, so modules could no longer be called through
  # their headers alone.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Leak detection in test runs: the suppressions name only system libraries'
# own leaks; every library stays loaded until exit so its memory is not taken
# for ours (tests/support); GTK's accessibility bridge, which only talks to a
# desktop's screen reader, stays off under Xvfb.
set(ZORELS_LEAK_ENV "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp" "NO_AT_BRIDGE=1")
if(ZORELS_SANITIZE)
  list(APPEND ZORELS_LEAK_ENV "LD_PRELOAD=$<TARGET_FILE:keep_libraries_loaded>")
endif()

# zorels_test(<target> SOURCES ... LIBS ...): one GoogleTest program, run by CTest.
function(zorels_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE zorels_common ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;ZORELS_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZORELS_BINARY_DIR=${CMAKE_BINARY_DIR};${ZORELS_LEAK_ENV}")
endfunction()

# zorels_bench(<target> SOURCES ... LIBS ...): one Google Benchmark program.
function(zorels_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE zorels_common ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# zorels_fuzz(<target> SOURCES ... LIBS ...): a libFuzzer target; the test
# command runs each for a short, bounded time.
function(zorels_fuzz target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;CORPUS" ${ARGN})
  if(NOT ZORELS_FUZZ)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${target} PRIVATE zorels_common ${ARG_LIBS})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${target}_corpus)
  add_test(NAME ${target}_smoke
           COMMAND ${CMAKE_COMMAND} -E env ${ZORELS_LEAK_ENV}
                   $<TARGET_FILE:${target}> -max_total_time=20 -rss_limit_mb=2048
                   ${corpus} ${ARG_CORPUS})
  file(MAKE_DIRECTORY ${corpus})
endfunction()
