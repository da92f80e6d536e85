# veldor-sim run as a process: each machine of machines/ to its road, the
# command line, machine-file errors, the files it leaves, and the terminal
# (through a pseudo-terminal and tmux).
if(TARGET veldor-sim)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(veldor_host_tests command_line docs machine_file machines outputs terminal stuck_busy
    run_script test_script include_layers one_home npm_packages)
  # veldor-sim once more, its program a stand-in that breaks a rule at once.
  add_executable(veldor-sim-rule-breaker ${CMAKE_CURRENT_LIST_DIR}/host/rule_breaker.cpp)
  target_link_libraries(veldor-sim-rule-breaker PRIVATE veldor_sim_front)
  target_link_options(veldor-sim-rule-breaker PRIVATE -Wl,--wrap=_Z11veldor_mainiPPc)
  foreach(name ${veldor_host_tests})
    add_test(NAME host.${name}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/host/${name}_test.py)
    set_tests_properties(host.${name} PROPERTIES
      ENVIRONMENT "VELDOR_SIM=$<TARGET_FILE:veldor-sim>;VELDOR_SOURCE=${PROJECT_SOURCE_DIR};VELDOR_SIM_RULE_BREAKER=$<TARGET_FILE:veldor-sim-rule-breaker>"
      LABELS host TIMEOUT 300)
  endforeach()
  # 2^32 status reads of a drive that stays busy: tens of seconds optimized,
  # minutes under the sanitizers.
  set_tests_properties(host.stuck_busy PROPERTIES TIMEOUT 1800)
endif()
