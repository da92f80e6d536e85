// What the BIOS knows of its hard disks 80h and 81h: the fixed disk
// parameter tables its set-up filled from the drive types, read from memory
// only. Drives from before IDENTIFY DEVICE tell nothing of themselves; the
// BIOS table is where their geometry and landing zone are written down.
#pragma once

#include <stdint.h>

#include "platform/bios_disk_tables.h"

// One table, decoded: the drive's own geometry (a translated table keeps it
// apart from the geometry the BIOS shows its callers) and the landing zone.
struct BiosTable {
  uint16_t cylinders;
  uint8_t heads;
  uint8_t sectors;
  uint16_t landing_zone;
  bool translated;
};

// Reads the table of BIOS hard disk 80h + `disk` (0 or 1) into `table`.
// False when its vector is 0: the BIOS keeps no table for that disk.
bool read_bios_table(uint8_t disk, BiosTable* table);

// Reads the table of BIOS hard disk 80h + `disk` (0 or 1) and gives the
// cylinder to park its drive at when the table is sane (a standard table,
// not a translated one, with 1 to 4,096 cylinders, 1 to 255 heads and 1 to
// 63 sectors): the landing zone when it is from 1 to 32,767, else the last
// cylinder. Gives 0 when there is no table, when it is not sane, or when it
// has one cylinder and no landing zone.
uint16_t read_bios_disk_table(uint8_t disk);
