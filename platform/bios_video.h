// Where the BIOS tells which adapter shows the text: the one place where this
// address is written down, for the program and the simulated PC alike.
#pragma once

#include <stdint.h>

#include "platform/bios_disk_tables.h"

// The BIOS data area keeps the I/O base of the active adapter's CRT
// controller, a word: 3B4h for a monochrome adapter, whose text memory is at
// segment B000h; 3D4h for a colour one, at B800h, in every text mode (the
// grey modes 0 and 2 included).
constexpr uint16_t kBiosCrtControllerBase = 0x0063;
constexpr uint16_t kMonochromeCrtBase = 0x3B4;
constexpr uint16_t kColourCrtBase = 0x3D4;
