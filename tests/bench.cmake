# The benchmarks of bench/ (Google Benchmark). Not part of the default build:
# tools/bench.sh builds them in an optimised build of their own and prints
# the table.
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(veldor_bench EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/simulated_pc_bench.cpp)
  target_link_libraries(veldor_bench PRIVATE veldor_runner benchmark::benchmark)
endif()
