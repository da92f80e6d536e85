// How much a drive holds, from its description (identify_words), and where
// its last cylinder lies: a disk of over 8.4 GB reports no more than 16,383
// cylinders, so its last cylinder lies well inside it.
#pragma once

#include <stdint.h>

// A count of sectors, 48 bits as three words, low word first: arithmetic
// on 64-bit numbers is costly in 16-bit code.
struct SectorCount {
  uint16_t words[3];
};

// The sectors the drive holds: words 100-102 when it has 48-bit addresses
// (word 83 bit 10), else words 60-61.
void described_sectors(SectorCount* count);

// The sectors that the cylinders of the geometry it seeks by reach (words
// 54 to 56).
void reached_sectors(SectorCount* count);

bool more_sectors(const SectorCount& count, const SectorCount& than);

// A size in decimal units, as drive makers give it: `amount` below 10,000
// of the unit that unit_name() names.
struct DriveSize {
  uint16_t amount;
  uint8_t unit;
};

extern DriveSize drive_size;

// "MB", "GB", "TB" or "PB".
const char* unit_name(uint8_t unit);

// Puts the size of `count` sectors of 512 bytes in drive_size; `count` is
// used up.
void measure_sectors(SectorCount* count);
