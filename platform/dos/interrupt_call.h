// Software interrupts into DOS (INT 21h, INT 2Fh) and the BIOS (INT 10h,
// INT 15h, INT 16h) through one register block: a caller sets every register its function
// reads, makes the call and reads the registers the function gives back.
// DS and ES already hold the program's own segment, as everywhere in a .COM
// program.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct Registers {
  uint16_t ax;
  uint16_t bx;
  uint16_t cx;
  uint16_t dx;
  uint16_t si;
  bool carry;  // set by DOS and the BIOS on failure
  uint16_t flags;  // FLAGS as the interrupt left them (ZF is 0x0040)
};

// natives.asm loads and stores the block at these offsets.
static_assert(offsetof(Registers, ax) == 0 && offsetof(Registers, bx) == 2 &&
                  offsetof(Registers, cx) == 4 && offsetof(Registers, dx) == 6 &&
                  offsetof(Registers, si) == 8 && offsetof(Registers, carry) == 10 &&
                  offsetof(Registers, flags) == 12 && sizeof(Registers) == 14,
              "the layout natives.asm expects");

extern "C" Registers interrupt_registers;

extern "C" void call_video_services();   // INT 10h
extern "C" void call_system_services();  // INT 15h
extern "C" void call_keyboard_services();  // INT 16h
extern "C" void call_dos_services();     // INT 21h
extern "C" void call_multiplex_services();  // INT 2Fh

// A 16-bit register from its high half (AH, BH, ...) and low half (AL, ...).
constexpr uint16_t register_pair(uint8_t high, uint8_t low = 0) {
  return static_cast<uint16_t>(high << 8 | low);
}

inline uint8_t high_byte(uint16_t value) { return static_cast<uint8_t>(value >> 8); }
inline uint8_t low_byte(uint16_t value) { return static_cast<uint8_t>(value); }
