# VELDOR.COM under DOSBox-X, headless in Node from the npm package pinned in
# tests/dosx/package-lock.json (installed by tools/test.sh with npm ci): real
# DOS with IDE disks attached and a choice of processor. Each case is a test
# of its own under the label dosx; everything a run makes goes to
# <build>/dosx/<case>/. DOSBox-X runs in Node; what it leaves is read and
# compared with veldor-sim in Python, by the reader and driver that the other
# emulator benches share (tests/support/).
if(TARGET veldor_com AND TARGET veldor-sim)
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
              --tools ${VELDOR_DOSX_WORK}
              --sim $<TARGET_FILE:veldor-sim>
              --machines ${PROJECT_SOURCE_DIR}/machines
              --work ${VELDOR_DOSX_WORK}/${case}
              ${case})
    set_tests_properties(dosx.${case} PROPERTIES TIMEOUT 180 LABELS dosx)
  endforeach()

  # The MSP430 interpreter against mspdebug's simulator: WITNESS.COM runs the
  # table's cases through the interpreter on an 8086 (witness.js).
  set(interpreter_source ${PROJECT_SOURCE_DIR}/platform/dos/interpreter/msp430_interpreter.asm)
  find_program(VELDOR_MSPDEBUG mspdebug REQUIRED)
  set(stand ${CMAKE_CURRENT_LIST_DIR}/dosx/witness_stand)
  set(stand_output ${VELDOR_DOSX_WORK}/WITNESS.COM)
  # The interpreter and the natives take the program's constants from the
  # DOS build's generated includes.
  set(interpreter_includes -I${PROJECT_SOURCE_DIR}/ -I${VELDOR_DOS_GENERATED_DIR}/)
  set(interpreter_depends ${VELDOR_DOS_GENERATED_DIR}/dos_constants.inc
      ${VELDOR_DOS_GENERATED_DIR}/native_table.inc ${VELDOR_DOS_GENERATED_DIR}/packing_codes.inc)
  add_custom_command(OUTPUT ${stand_output}
    COMMAND ${VELDOR_NASM} -f elf32 -o ${VELDOR_DOSX_WORK}/witness_stand.o ${stand}.asm
    COMMAND ${VELDOR_NASM} -f elf32 ${interpreter_includes}
            -o ${VELDOR_DOSX_WORK}/msp430_interpreter.o ${interpreter_source}
    COMMAND ld -m elf_i386 -T ${VELDOR_DOSX_SOURCE}/com_stand.ld -o ${stand_output}
            ${VELDOR_DOSX_WORK}/witness_stand.o ${VELDOR_DOSX_WORK}/msp430_interpreter.o
    DEPENDS ${stand}.asm ${VELDOR_DOSX_SOURCE}/com_stand.ld ${interpreter_source}
            ${interpreter_depends}
    VERBATIM)
  add_custom_target(veldor_witness_stand ALL DEPENDS ${stand_output})
  foreach(cpu 8086)
    add_test(NAME dosx.witness.${cpu}
      COMMAND ${VELDOR_NODE} ${VELDOR_DOSX_SOURCE}/witness.js --stand ${stand_output}
              --cpu ${cpu} --work ${VELDOR_DOSX_WORK}/witness-${cpu} run)
    set_tests_properties(dosx.witness.${cpu} PROPERTIES TIMEOUT 240 LABELS dosx)
  endforeach()
  # Every form of instruction in the msp430 build is one the table runs.
  add_test(NAME dosx.witness.covers_the_build
    COMMAND ${VELDOR_NODE} ${VELDOR_DOSX_SOURCE}/witness.js
            --build ${CMAKE_BINARY_DIR}/dos/VELDOR.msp430.elf
            --work ${VELDOR_DOSX_WORK}/witness-covers covers)
  set_tests_properties(dosx.witness.covers_the_build PROPERTIES TIMEOUT 120 LABELS dosx)

  # The native memory_read copies exactly the bytes asked for: MEMREAD.COM,
  # linked with the program's native operations, on an 8086.
  set(natives_source ${PROJECT_SOURCE_DIR}/platform/dos/natives.asm)
  set(natives_list ${PROJECT_SOURCE_DIR}/platform/dos/native_operations.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${natives_list})
  file(STRINGS ${natives_list} memory_read_entry REGEX "NATIVE\\([0-9]+, memory_read\\)")
  string(REGEX REPLACE ".*NATIVE\\(([0-9]+), memory_read\\).*" "\\1" memory_read_number
         "${memory_read_entry}")
  set(check ${CMAKE_CURRENT_LIST_DIR}/dosx/memory_read_check.asm)
  set(check_output ${VELDOR_DOSX_WORK}/MEMREAD.COM)
  add_custom_command(OUTPUT ${check_output}
    COMMAND ${VELDOR_NASM} -f elf32 -DNATIVE_MEMORY_READ=${memory_read_number}
            -o ${VELDOR_DOSX_WORK}/memory_read_check.o ${check}
    COMMAND ${VELDOR_NASM} -f elf32 -I${VELDOR_DOS_GENERATED_DIR}/ -I${PROJECT_SOURCE_DIR}/
            -o ${VELDOR_DOSX_WORK}/natives.o ${natives_source}
    COMMAND ld -m elf_i386 -T ${VELDOR_DOSX_SOURCE}/com_stand.ld -o ${check_output}
            ${VELDOR_DOSX_WORK}/memory_read_check.o ${VELDOR_DOSX_WORK}/natives.o
    DEPENDS ${check} ${natives_source} ${VELDOR_DOSX_SOURCE}/com_stand.ld ${interpreter_depends}
    VERBATIM)
  add_custom_target(veldor_memory_read_check ALL DEPENDS ${check_output})
  add_test(NAME dosx.memory_read_copies_what_is_asked
    COMMAND ${VELDOR_NODE} ${VELDOR_DOSX_SOURCE}/program_check.js --program ${check_output}
            --expect "memory_read: ok")
  set_tests_properties(dosx.memory_read_copies_what_is_asked PROPERTIES TIMEOUT 120 LABELS dosx)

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
