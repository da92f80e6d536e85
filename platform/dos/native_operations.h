// The operations that VELDOR.COM's compiled code hands to 8086 routines: the
// machine's ports, interrupts, video memory and the BIOS's memory, the loops
// that take most of a run, and the arithmetic that the 16-bit code calls.
// Each is an instruction word of its own (platform/dos/interpreter/), its
// number here; the 8086 routine is named native_<name> (natives.asm), and the
// compiled code calls <name> as an ordinary function (native_stubs.cpp).
// Number 0 leaves the interpreter and is no operation of the program.
#pragma once

#define VELDOR_NATIVE_OPERATIONS(NATIVE)   \
  NATIVE(1, port_in)                       \
  NATIVE(2, port_in_word)                  \
  NATIVE(3, port_out)                      \
  NATIVE(4, memory_read)                   \
  NATIVE(5, video_write)                   \
  NATIVE(6, video_write_cells)             \
  NATIVE(7, unpack_bytes)                  \
  NATIVE(8, memcpy)                        \
  NATIVE(9, memset)                        \
  NATIVE(10, call_video_services)          \
  NATIVE(11, call_system_services)         \
  NATIVE(12, call_keyboard_services)       \
  NATIVE(13, call_dos_services)            \
  NATIVE(14, call_multiplex_services)      \
  NATIVE(15, __mspabi_mpyi)                \
  NATIVE(16, __mspabi_mpyl)                \
  NATIVE(17, __mspabi_divu)                \
  NATIVE(18, __mspabi_remu)                \
  NATIVE(19, __mspabi_divul)               \
  NATIVE(20, __mspabi_remul)
