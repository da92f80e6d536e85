// What the BIOS knows of its hard disks 80h and 81h: the fixed disk
// parameter tables its set-up filled from the drive types, read from memory
// only. Drives from before IDENTIFY DEVICE tell nothing of themselves; the
// BIOS table is where their geometry and landing zone are written down.
#pragma once

#include <stdint.h>

constexpr uint8_t kBiosTableDisks = 2;  // only 80h and 81h have a vector

// One table, as the drive's own geometry (a translated table's physical one).
struct BiosDiskTable {
  uint16_t cylinders;
  uint16_t landing_zone;
  uint8_t heads;
  uint8_t sectors;
};

extern BiosDiskTable bios_disk_table;

// The hard disks the BIOS counts (0040:0075).
uint8_t bios_hard_disks();

constexpr uint8_t kTableNone = 0;    // its vector is 0000:0000
constexpr uint8_t kTableAbsurd = 1;  // numbers no drive has
constexpr uint8_t kTableSane = 2;

// Reads the table of BIOS hard disk 80h + `disk` (0 or 1) into
// bios_disk_table and says what it is worth.
uint8_t read_bios_disk_table(uint8_t disk);

// The cylinder to park a drive described by a sane table at: its landing
// zone when the table gives one from 1 to 32767, else its last cylinder;
// 0 when there is none (a one-cylinder table without a landing zone).
uint16_t bios_table_park_cylinder();
