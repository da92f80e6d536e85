// How much a drive holds by its description (identify_words), as the
// listing shows it. A sector count
// is kept in three 16-bit words, low word first, as the description gives a
// 48-bit one: the DOS build has no 64-bit arithmetic.
#pragma once

#include <stdint.h>

constexpr uint8_t kSectorCountWords = 3;

// The sectors the drive holds: words 100-102 when word 83 says that it has
// 48-bit addresses, else words 60-61, or when those are 0 (a drive that
// knows no LBA) the reach of its geometry.
void described_capacity(uint16_t* count);

// The sectors from the first cylinder to the end of the last one, by the
// geometry it seeks by (parking/drive_geometry.h).
uint32_t geometry_reach();

// The number and the unit (" MB", " GB", " TB" or " PB") of "41 MB",
// "8455 MB", "160 GB": in decimal units (a megabyte 1,000,000 bytes, as drive
// makers count), cut down to a whole number under 10,000. Uses up `count`.
uint16_t capacity_shown(uint16_t* count, const char** unit);
