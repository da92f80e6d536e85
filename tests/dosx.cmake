# VELDOR.COM under DOSBox-X, headless in Node from the npm package pinned in
# tests/dosx/package-lock.json (installed by tools/test.sh with npm ci): real
# DOS with IDE disks attached and a choice of processor. Each case is a test
# of its own under the label dosx; everything a run makes goes to
# <build>/dosx/<case>/. DOSBox-X runs in Node; what it leaves is read and
# compared with veldor-sim in Python, by the reader and driver that the other
# emulator benches share (tests/support/).
if(TARGET veldor_com AND TARGET veldor_screen_dump AND TARGET veldor-sim)
  set(VELDOR_DOSX_SOURCE ${CMAKE_CURRENT_LIST_DIR}/dosx)
  set(VELDOR_DOSX_WORK ${CMAKE_BINARY_DIR}/dosx)
  find_program(VELDOR_NODE node REQUIRED)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  find_program(VELDOR_NASM nasm REQUIRED)

  # Test equipment in 8086 instructions, the register probe of tests/emu/ and
  # the stand-in for Windows, OS/2 and a disk cache.
  # They include from the source root, as tests/emu/emu.py assembles them.
  file(MAKE_DIRECTORY ${VELDOR_DOSX_WORK})
  set(dosx_tool_includes ${CMAKE_CURRENT_LIST_DIR}/support/system_answers.inc)
  set(dosx_tools)
  foreach(tool VDUMP86:dosx/screen_dump_8086 CLEAR86:dosx/clear_screen_8086 SHOWSCR:dosx/show_screen
               ATAPROBE:emu/ataprobe DOSENV:dosx/dos_environment)
    string(REPLACE ":" ";" tool ${tool})
    list(GET tool 0 tool_name)
    list(GET tool 1 tool_source)
    set(tool_output ${VELDOR_DOSX_WORK}/${tool_name}.COM)
    add_custom_command(OUTPUT ${tool_output}
      COMMAND ${VELDOR_NASM} -f bin -I ${PROJECT_SOURCE_DIR}/ -o ${tool_output}
              ${CMAKE_CURRENT_LIST_DIR}/${tool_source}.asm
      DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${tool_source}.asm ${dosx_tool_includes})
    list(APPEND dosx_tools ${tool_output})
  endforeach()
  add_custom_target(veldor_dosx_equipment ALL DEPENDS ${dosx_tools})

  # The scripts that make up the cases: the names below come from them, so a
  # change to any of them configures again.
  set(dosx_scripts cases configuration dosbox_x equipment_test options run_case boot_case)
  list(TRANSFORM dosx_scripts PREPEND ${VELDOR_DOSX_SOURCE}/)
  list(TRANSFORM dosx_scripts APPEND .js)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dosx_scripts})

  foreach(list_script equipment_test run_case boot_case)
    execute_process(
      COMMAND ${VELDOR_NODE} ${VELDOR_DOSX_SOURCE}/${list_script}.js --list
      OUTPUT_VARIABLE dosx_${list_script}_names OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()

  foreach(setup ${dosx_equipment_test_names})
    add_test(NAME dosx.equipment.${setup}
      COMMAND ${VELDOR_NODE} ${VELDOR_DOSX_SOURCE}/equipment_test.js
              --probe ${VELDOR_DOSX_WORK}/ATAPROBE.COM --work ${VELDOR_DOSX_WORK}/equipment-${setup}
              ${setup})
    set_tests_properties(dosx.equipment.${setup} PROPERTIES TIMEOUT 180 LABELS dosx)
  endforeach()

  foreach(case ${dosx_run_case_names})
    add_test(NAME dosx.${case}
      COMMAND ${Python3_EXECUTABLE} ${VELDOR_DOSX_SOURCE}/dosx_checks.py --node ${VELDOR_NODE}
              --veldor ${CMAKE_BINARY_DIR}/dos/VELDOR.COM
              --vdump ${CMAKE_BINARY_DIR}/dos/test/VDUMP.COM
              --tools ${VELDOR_DOSX_WORK}
              --sim $<TARGET_FILE:veldor-sim>
              --machines ${PROJECT_SOURCE_DIR}/machines
              --work ${VELDOR_DOSX_WORK}/${case}
              ${case})
    set_tests_properties(dosx.${case} PROPERTIES TIMEOUT 180 LABELS dosx)
  endforeach()

  # The release's floppy booted on DOSBox-X: its pictures against veldor-sim's
  # screens, drawn by DOSBox-X through SHOWSCR.
  if(TARGET release)
    foreach(case ${dosx_boot_case_names})
      add_test(NAME dosx.boot.${case}
        COMMAND ${Python3_EXECUTABLE} ${VELDOR_DOSX_SOURCE}/boot_checks.py --node ${VELDOR_NODE}
                --image ${CMAKE_BINARY_DIR}/VELDOR.IMG
                --tools ${VELDOR_DOSX_WORK}
                --sim $<TARGET_FILE:veldor-sim>
                --machines ${PROJECT_SOURCE_DIR}/machines
                --work ${VELDOR_DOSX_WORK}/boot-${case}
                ${case})
      set_tests_properties(dosx.boot.${case} PROPERTIES TIMEOUT 240 LABELS dosx)
    endforeach()
  endif()
endif()
