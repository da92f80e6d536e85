# The fuzzers of fuzz/, built with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) as a project of their own inside this build,
# and a bounded run of each from its seed corpus as a test.
set(VELDOR_FUZZERS command_tail_fuzzer print_fuzzer drive_answers_fuzzer program_packing_fuzzer)
# Long enough to meet inputs that take a while to find: a false alarm of the
# checks once came after 18 s.
set(VELDOR_FUZZ_SECONDS 30 CACHE STRING "Seconds that each fuzzer runs in its test")

find_program(VELDOR_CLANGXX NAMES clang++-14 clang++)
set(fuzz_probe_dir ${CMAKE_BINARY_DIR}/fuzz-probe)
file(WRITE ${fuzz_probe_dir}/probe.cpp
  "#include <stddef.h>\n#include <stdint.h>\n"
  "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
set(fuzz_probe_result 1)
if(VELDOR_CLANGXX)
  execute_process(
    COMMAND ${VELDOR_CLANGXX} -fsanitize=fuzzer,address,undefined probe.cpp -o probe
    WORKING_DIRECTORY ${fuzz_probe_dir}
    RESULT_VARIABLE fuzz_probe_result OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT fuzz_probe_result EQUAL 0)
  message(WARNING "clang++ with libFuzzer not found (Debian: clang-14 libclang-rt-14-dev): "
                  "the fuzzers are not built and their tests are left out")
  return()
endif()

include(ExternalProject)
set(VELDOR_FUZZ_BUILD ${CMAKE_BINARY_DIR}/fuzz)
ExternalProject_Add(veldor_fuzzers
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/fuzz
  BINARY_DIR ${VELDOR_FUZZ_BUILD}
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${VELDOR_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")

foreach(fuzzer ${VELDOR_FUZZERS})
  add_test(NAME fuzz.${fuzzer}
    COMMAND bash ${PROJECT_SOURCE_DIR}/fuzz/run_fuzzer.sh ${VELDOR_FUZZ_BUILD} ${fuzzer}
            ${VELDOR_FUZZ_SECONDS}s)
  set_tests_properties(fuzz.${fuzzer} PROPERTIES TIMEOUT 600 LABELS fuzz)
endforeach()
