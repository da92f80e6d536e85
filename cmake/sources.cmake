# The program's sources, listed by hand so that a new file is a visible change.
# Included by the main build and by the fuzzers' build, each with
# VELDOR_SOURCE_ROOT set to the top of the repository.

# The core: freestanding, the same files for DOS and for the host.
set(VELDOR_CORE_SOURCES
  ${VELDOR_SOURCE_ROOT}/packing/unpack_bytes.cpp
  ${VELDOR_SOURCE_ROOT}/run/argument.cpp
  ${VELDOR_SOURCE_ROOT}/run/command_lines.cpp
  ${VELDOR_SOURCE_ROOT}/run/cursor.cpp
  ${VELDOR_SOURCE_ROOT}/run/drive_list.cpp
  ${VELDOR_SOURCE_ROOT}/run/entry.cpp
  ${VELDOR_SOURCE_ROOT}/run/found_disks.cpp
  ${VELDOR_SOURCE_ROOT}/run/park_all.cpp
  ${VELDOR_SOURCE_ROOT}/run/program_records.cpp
  ${VELDOR_SOURCE_ROOT}/run/system_checks.cpp
  ${VELDOR_SOURCE_ROOT}/run/unpack_picture.cpp
  ${VELDOR_SOURCE_ROOT}/run/usage.cpp
  ${VELDOR_SOURCE_ROOT}/run/video_target.cpp
  ${VELDOR_SOURCE_ROOT}/screens/closing_screen.cpp
  ${VELDOR_SOURCE_ROOT}/screens/status_screen.cpp
  ${VELDOR_SOURCE_ROOT}/parking/bios_disk_table.cpp
  ${VELDOR_SOURCE_ROOT}/parking/bios_wait.cpp
  ${VELDOR_SOURCE_ROOT}/parking/drive_capacity.cpp
  ${VELDOR_SOURCE_ROOT}/parking/check_result.cpp
  ${VELDOR_SOURCE_ROOT}/parking/drive_command.cpp
  ${VELDOR_SOURCE_ROOT}/parking/drive_description.cpp
  ${VELDOR_SOURCE_ROOT}/parking/drive_geometry.cpp
  ${VELDOR_SOURCE_ROOT}/parking/drive_kind.cpp
  ${VELDOR_SOURCE_ROOT}/parking/drive_state.cpp
  ${VELDOR_SOURCE_ROOT}/parking/identify_drive.cpp
  ${VELDOR_SOURCE_ROOT}/parking/message_line.cpp
  ${VELDOR_SOURCE_ROOT}/parking/park_drive.cpp
  ${VELDOR_SOURCE_ROOT}/parking/probe_controller.cpp
  ${VELDOR_SOURCE_ROOT}/parking/spin_down.cpp
  ${VELDOR_SOURCE_ROOT}/parking/status_wait.cpp
  ${VELDOR_SOURCE_ROOT}/parking/task_file.cpp)

# The platform code that every target shares, freestanding as the core.
set(VELDOR_PLATFORM_SHARED_SOURCES
  ${VELDOR_SOURCE_ROOT}/platform/command_tail.cpp
  ${VELDOR_SOURCE_ROOT}/platform/console_print.cpp
  ${VELDOR_SOURCE_ROOT}/platform/parse_decimal.cpp
  ${VELDOR_SOURCE_ROOT}/platform/standard_input.cpp
  ${VELDOR_SOURCE_ROOT}/platform/standard_output.cpp
  ${VELDOR_SOURCE_ROOT}/platform/text.cpp)

# The simulated PC.
set(VELDOR_SIM_SOURCES
  ${VELDOR_SOURCE_ROOT}/platform/sim/ata_channel.cpp
  ${VELDOR_SOURCE_ROOT}/platform/sim/ata_drive.cpp
  ${VELDOR_SOURCE_ROOT}/platform/sim/bios_memory.cpp
  ${VELDOR_SOURCE_ROOT}/platform/sim/dos_answers.cpp
  ${VELDOR_SOURCE_ROOT}/platform/sim/pc.cpp
  ${VELDOR_SOURCE_ROOT}/platform/sim/platform_ops.cpp
  ${VELDOR_SOURCE_ROOT}/platform/sim/safety_invariants.cpp
  ${VELDOR_SOURCE_ROOT}/platform/sim/screen.cpp
  ${VELDOR_SOURCE_ROOT}/platform/sim/trace.cpp)

# The runner that loads the program onto a simulated PC.
set(VELDOR_RUNNER_SOURCES ${VELDOR_SOURCE_ROOT}/host/runner.cpp)

# Host code that veldor-sim and the web page share: the machine files and
# the screen drawn as pixels.
set(VELDOR_HOST_SHARED_SOURCES
  ${VELDOR_SOURCE_ROOT}/host/machine_file.cpp
  ${VELDOR_SOURCE_ROOT}/host/code_page_437.cpp
  ${VELDOR_SOURCE_ROOT}/host/errorlevel_meanings.cpp
  ${VELDOR_SOURCE_ROOT}/host/cell_look.cpp
  ${VELDOR_SOURCE_ROOT}/host/psf_font.cpp
  ${VELDOR_SOURCE_ROOT}/host/screen_pixels.cpp)

# The DOS platform of every .COM program. The linker script, not this order,
# puts the processor check and the start-up first.
set(VELDOR_DOS_PLATFORM_SOURCES
  ${VELDOR_SOURCE_ROOT}/platform/dos/bios_wait.cpp
  ${VELDOR_SOURCE_ROOT}/platform/dos/console_window.cpp
  ${VELDOR_SOURCE_ROOT}/platform/dos/cursor_shape.cpp
  ${VELDOR_SOURCE_ROOT}/platform/dos/dos_console.cpp
  ${VELDOR_SOURCE_ROOT}/platform/dos/dos_system.cpp
  ${VELDOR_SOURCE_ROOT}/platform/dos/hardware_access.cpp
  ${VELDOR_SOURCE_ROOT}/platform/dos/interrupt_call.S
  ${VELDOR_SOURCE_ROOT}/platform/dos/keyboard_buffer.cpp
  ${VELDOR_SOURCE_ROOT}/platform/dos/memory_blocks.cpp
  ${VELDOR_SOURCE_ROOT}/platform/dos/register_block.cpp
  ${VELDOR_SOURCE_ROOT}/platform/dos/processor_check.S
  ${VELDOR_SOURCE_ROOT}/platform/dos/start.S
  ${VELDOR_SOURCE_ROOT}/platform/dos/start.cpp)
