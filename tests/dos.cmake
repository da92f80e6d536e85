# VELDOR.COM under DOSBox, headless: each case runs the program on DOSBox's
# own DOS and BIOS and checks the screens it leaves, taken by a dump program
# of ours, against what the program must show and, once veldor-sim is built,
# against the simulated PC's screen for the same road.
if(TARGET veldor_com)
  veldor_add_dos_program(veldor_screen_dump
    OUTPUT ${CMAKE_BINARY_DIR}/dos/test/VDUMP.COM
    MAX_SIZE 16384
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dos/screen_dump.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/dos/key_hook.S)

  find_program(VELDOR_PYTHON3 python3 REQUIRED)
  # The first code of VELDOR.COM: 8086 instructions only, the assembler made
  # to refuse newer ones, and the program's own message.
  add_test(NAME dos.processor_check_is_8086_code
    COMMAND ${VELDOR_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/dos/processor_check_test.py
            --com ${CMAKE_BINARY_DIR}/dos/VELDOR.COM --elf ${CMAKE_BINARY_DIR}/dos/VELDOR.file.elf
            --source ${PROJECT_SOURCE_DIR} --cxx ${VELDOR_DOS_CXX})
  set_tests_properties(dos.processor_check_is_8086_code PROPERTIES TIMEOUT 60 LABELS dos)
  # The sizes the documents give are the built file's and its parts'.
  get_property(com_max_size GLOBAL PROPERTY VELDOR_COM_MAX_SIZE)
  add_test(NAME dos.documented_size
    COMMAND ${VELDOR_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/dos/documented_size_test.py
            --com ${CMAKE_BINARY_DIR}/dos/VELDOR.COM --elf ${CMAKE_BINARY_DIR}/dos/VELDOR.elf
            --file-elf ${CMAKE_BINARY_DIR}/dos/VELDOR.file.elf
            --cxx ${VELDOR_DOS_CXX} --source ${PROJECT_SOURCE_DIR} --max-size ${com_max_size}
            $<$<TARGET_EXISTS:release>:--manual=${CMAKE_BINARY_DIR}/release/VELDOR.TXT>)
  set_tests_properties(dos.documented_size PROPERTIES TIMEOUT 60 LABELS dos)
  # The program packed in VELDOR.COM, read back with the program's own
  # decoder, is the linked program from its start-up on.
  add_test(NAME dos.packed_program_is_the_linked_one
    COMMAND ${VELDOR_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/dos/packed_program_test.py
            --com ${CMAKE_BINARY_DIR}/dos/VELDOR.COM --elf ${CMAKE_BINARY_DIR}/dos/VELDOR.elf
            --file-elf ${CMAKE_BINARY_DIR}/dos/VELDOR.file.elf
            --pack-program $<TARGET_FILE:veldor_pack_program> --objcopy ${VELDOR_DOS_OBJCOPY})
  set_tests_properties(dos.packed_program_is_the_linked_one PROPERTIES TIMEOUT 60 LABELS dos)
  # The build's packer: its limits, its refusals and damaged files in --unpack.
  add_test(NAME dos.pack_program
    COMMAND ${VELDOR_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/dos/pack_program_test.py
            --pack-program $<TARGET_FILE:veldor_pack_program>)
  set_tests_properties(dos.pack_program PROPERTIES TIMEOUT 120 LABELS dos)
  set(dosbox_checks ${CMAKE_CURRENT_SOURCE_DIR}/dos/dosbox_checks.py)
  execute_process(
    COMMAND ${VELDOR_PYTHON3} ${dosbox_checks} --list
    OUTPUT_VARIABLE dosbox_cases OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dosbox_checks})

  set(sim_arguments)
  if(TARGET veldor-sim)
    set(sim_arguments --sim $<TARGET_FILE:veldor-sim>)
  endif()
  foreach(case ${dosbox_cases})
    add_test(NAME dos.${case}
      COMMAND ${VELDOR_PYTHON3} ${dosbox_checks}
              --veldor ${CMAKE_BINARY_DIR}/dos/VELDOR.COM
              --dump ${CMAKE_BINARY_DIR}/dos/test/VDUMP.COM
              --work ${CMAKE_CURRENT_BINARY_DIR}/dos/${case}
              --source ${PROJECT_SOURCE_DIR}
              ${sim_arguments}
              ${case})
    set_tests_properties(dos.${case} PROPERTIES TIMEOUT 120 LABELS dos)
  endforeach()
endif()
