# VELDOR.COM on emulated PCs with IDE controllers of their own: QEMU and Bochs,
# booted from the boot floppy and DOS stand-in in tests/emu/. Everything the
# runs make (images, configurations, reports) goes to <build>/emu/.
# A test whose emulator or nasm is missing is reported as skipped.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(VELDOR_EMU_SOURCE ${CMAKE_CURRENT_LIST_DIR}/emu)
set(VELDOR_EMU_WORK ${CMAKE_BINARY_DIR}/emu)

foreach(emulator qemu bochs)
  add_test(NAME emu.equipment.${emulator}
    COMMAND ${Python3_EXECUTABLE} ${VELDOR_EMU_SOURCE}/equipment_test.py
            --emulator ${emulator} --workdir ${VELDOR_EMU_WORK}/equipment-${emulator})
  set_tests_properties(emu.equipment.${emulator} PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS emu)
endforeach()

# One test for each case a runner script lists: the script, the option and
# file it runs the cases on, and its folder under <build>/emu/.
function(veldor_emu_cases script program_option program work)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${VELDOR_EMU_SOURCE}/${script} --list
    OUTPUT_VARIABLE cases OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELDOR_EMU_SOURCE}/${script})
  foreach(case ${cases})
    add_test(NAME emu.${case}
      COMMAND ${Python3_EXECUTABLE} ${VELDOR_EMU_SOURCE}/${script}
              ${program_option} ${program}
              --veldor-sim $<TARGET_FILE:veldor-sim>
              --machines ${PROJECT_SOURCE_DIR}/machines
              --workdir ${VELDOR_EMU_WORK}/${work}
              ${case})
    set_tests_properties(emu.${case} PROPERTIES
      SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS emu)
  endforeach()
endfunction()

# The scenarios run the real VELDOR.COM and compare every screen with
# veldor-sim's on the machine file that mirrors the emulator.
if(TARGET veldor_com AND TARGET veldor-sim)
  veldor_emu_cases(scenarios.py --veldor-com ${CMAKE_BINARY_DIR}/dos/VELDOR.COM scenarios)
endif()

# The release's floppy, VELDOR.IMG, booted on QEMU as a user boots it, with
# argument files of the cases' own: every screen compared with veldor-sim's,
# the line below the end screen, and the IDE trace quiet after the park.
if(TARGET release AND TARGET veldor-sim)
  veldor_emu_cases(boot_test.py --image ${CMAKE_BINARY_DIR}/VELDOR.IMG boot)
endif()
