find_package(fmt REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(re2 REQUIRED IMPORTED_TARGET re2)
tv_benchmark(program_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_bench.cpp
  LIBS terravox_engine terravox_bench_counting_gl fmt::fmt PkgConfig::re2)
