# VELDOR.COM on emulated PCs with IDE controllers of their own: QEMU and Bochs,
# booted from the boot floppy and DOS stand-in in tests/emu/. Everything the
# runs make (images, configurations, reports) goes to <build>/emu/.
# A test whose emulator or nasm is missing is reported as skipped.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(VELDOR_EMU_SOURCE ${CMAKE_CURRENT_LIST_DIR}/emu)
set(VELDOR_EMU_WORK ${CMAKE_BINARY_DIR}/emu)

foreach(emulator qemu bochs)
  add_test(NAME emu_equipment_${emulator}
    COMMAND ${Python3_EXECUTABLE} ${VELDOR_EMU_SOURCE}/equipment_test.py
            --emulator ${emulator} --workdir ${VELDOR_EMU_WORK}/equipment-${emulator})
  set_tests_properties(emu_equipment_${emulator} PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS emu)
endforeach()
