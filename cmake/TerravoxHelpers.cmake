# Shared build helpers: warning flags for our own targets and the test-folder convention.

# Warnings that our own code keeps clean.
function(tv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Test sources are compiled without optimisation in the sanitized build: they are mostly GoogleTest macros,
# which cost far more to optimise than the tests gain at run time.
function(tv_test_options target)
  tv_warnings(${target})
  if(TV_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# A static library made of every source file under the given folders (recursively).
#   tv_library(<name> FOLDERS <dir>... [EXCLUDE <regex>...] [DEPS <target>...])
# A folder without sources yet gives an interface library, so the layers can be linked before they have code.
function(tv_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;EXCLUDE;DEPS" ${ARGN})
  set(sources)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX ${pattern})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR}/src)
  if(ARG_DEPS)
    target_link_libraries(${name} ${scope} ${ARG_DEPS})
  endif()
  if(sources)
    tv_warnings(${name})
  endif()
endfunction()

# AddressSanitizer's options for every test. By default ASan hands freed allocator pages and the shadow of large
# allocations back to the kernel (madvise), and each such call stops every core the process runs on to flush its
# TLB: with a GL driver's threads in the process, that was more than half of the play-through's CPU time. Freed
# pages stay with the process and shadows up to 64 MB are cleared with memset instead; what ASan detects is
# unchanged.
set(TV_TEST_ASAN_OPTIONS "allocator_release_to_os_interval_ms=-1:clear_shadow_mmap_threshold=67108864")

# A test's environment: its own data folder for the game's saved state (never the user's own), and the tests'
# ASan options put ahead of any the developer's environment gives, so the developer's still apply and win where
# both name the same option. `leaks` is ON or OFF: OFF for tests whose GL driver leaves a few bytes behind at exit.
#   tv_test_environment(<test> <data folder> <leaks>)
function(tv_test_environment test data leaks)
  set(options ${TV_TEST_ASAN_OPTIONS})
  if(NOT leaks)
    set(options "detect_leaks=0:${options}")
  endif()
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "XDG_DATA_HOME=${data}"
    ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_prepend:${options}:")
endfunction()

# One test executable per test folder: every *_test.cpp in the folder (not recursive) is linked with
# GoogleTest's main and the given libraries. Files ending in _gl_test.cpp go into a second executable
# (<name>_gl) that runs with leak detection off, since Mesa's driver leaves a few bytes behind at exit.
#   tv_test_folder(<name> LIBS <lib>... [SPLIT_GL] [GL_COST <number>])
# SPLIT_GL runs the GL executable as one CTest test per source file, <name>_gl.<File>, given the suites that file
# defines, plus <name>_gl.rest for suites defined elsewhere (headers): a long folder then spreads over the cores.
# GL_COST is CTest's COST of each of those tests: the higher, the earlier a parallel run starts it, so that a long
# test does not start last and hold up the end of the run.
function(tv_test_folder name)
  cmake_parse_arguments(ARG "SPLIT_GL" "GL_COST" "LIBS" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(plain ${all})
  list(FILTER plain EXCLUDE REGEX "_gl_test\\.cpp$")
  set(gl ${all})
  list(FILTER gl INCLUDE REGEX "_gl_test\\.cpp$")
  if(plain)
    add_executable(${name} ${plain})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    tv_test_options(${name})
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    tv_test_environment(${name} ${CMAKE_CURRENT_BINARY_DIR}/${name}-data ON)
  endif()
  if(gl)
    add_executable(${name}_gl ${gl})
    target_link_libraries(${name}_gl PRIVATE ${ARG_LIBS} terravox_test_support_gl GTest::gtest GTest::gtest_main GTest::gmock)
    tv_test_options(${name}_gl)
    if(ARG_SPLIT_GL)
      tv_split_gl_tests(${name}_gl ${gl})
    else()
      set(tests ${name}_gl)
      add_test(NAME ${name}_gl COMMAND ${name}_gl WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    foreach(test IN LISTS tests)
      # Each test its own data folder: tests of one executable may run at once.
      tv_test_environment(${test} ${CMAKE_CURRENT_BINARY_DIR}/${test}-data OFF)
      if(ARG_GL_COST)
        set_tests_properties(${test} PROPERTIES COST ${ARG_GL_COST})
      endif()
    endforeach()
  endif()
endfunction()

# The CTest tests of tv_test_folder's SPLIT_GL, named in `tests` of the caller's scope. The suites are read from the
# sources' TEST, TEST_F and TEST_P lines at configure time; the rest test runs every suite not found there, so a
# suite the scan misses (one added since the last configure, one defined in a header) still runs, once.
function(tv_split_gl_tests executable)
  set(tests)
  set(all_suites)
  foreach(source IN LISTS ARGN)
    file(STRINGS ${source} lines REGEX "^(TEST|TEST_F|TEST_P)\\([A-Za-z0-9_]+,")
    set(patterns)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[A-Z_]+\\(([A-Za-z0-9_]+),.*" "\\1" suite "${line}")
      # A suite runs with the first file that defines it; a value-parameterised one under its instantiation's
      # prefix.
      if(NOT "${suite}.*" IN_LIST all_suites AND NOT "${suite}.*" IN_LIST patterns)
        list(APPEND patterns "${suite}.*" "*/${suite}.*")
      endif()
    endforeach()
    if(NOT patterns)
      continue()
    endif()
    list(APPEND all_suites ${patterns})
    get_filename_component(stem ${source} NAME_WE)
    string(REGEX REPLACE "_gl_test$" "" stem ${stem})
    string(JOIN ":" filter ${patterns})
    add_test(NAME ${executable}.${stem} COMMAND ${executable} --gtest_filter=${filter}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    list(APPEND tests ${executable}.${stem})
  endforeach()
  string(JOIN ":" others ${all_suites})
  add_test(NAME ${executable}.rest COMMAND ${executable} --gtest_filter=-${others}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  list(APPEND tests ${executable}.rest)
  set(tests ${tests} PARENT_SCOPE)
endfunction()

# A Google Benchmark program.
#   tv_benchmark(<name> SOURCES <file>... LIBS <lib>...)
function(tv_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  tv_warnings(${name})
endfunction()
