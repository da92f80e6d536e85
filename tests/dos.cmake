# VELDOR.COM under DOSBox, headless: each case runs the program on DOSBox's
# own DOS and BIOS with a batch of commands and checks the screens it leaves
# with a dump program of ours, against fixed expectations and, where the
# simulated PC exists, against veldor-sim's screen for the same road.
if(TARGET veldor_com)
  veldor_add_dos_program(veldor_screen_dump
    OUTPUT ${CMAKE_BINARY_DIR}/dos/test/VDUMP.COM
    MAX_SIZE 16384
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dos/screen_dump.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/dos/key_hook.S)
endif()
