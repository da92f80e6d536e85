// Where the BIOS keeps what it knows of its hard disks: the one place where
// these addresses and offsets are written down, for the program and the
// simulated PC alike.
#pragma once

#include <stdint.h>

// The vectors of INT 41h and INT 46h hold no handlers: they point at the
// fixed disk parameter tables of BIOS hard disks 80h and 81h.
constexpr uint16_t kVectorSegment = 0x0000;
constexpr uint16_t kDisk80TableVector = 0x41 * 4;
constexpr uint16_t kDisk81TableVector = 0x46 * 4;
constexpr uint16_t kVectorSize = 4;  // offset, then segment

// The BIOS data area counts its hard disks.
constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kBiosHardDiskCount = 0x0075;

// A fixed disk parameter table, 16 bytes. A translated one (A0h at byte 3)
// gives the geometry that the BIOS shows its callers at 0, 2 and 0Eh and
// keeps the drive's own at 9, 0Bh and 4.
constexpr uint16_t kTableSize = 16;
constexpr uint16_t kTableCylinders = 0x00;  // a word
constexpr uint16_t kTableHeads = 0x02;
constexpr uint16_t kTableSignature = 0x03;
constexpr uint16_t kTableDriveSectors = 0x04;
constexpr uint16_t kTableDriveCylinders = 0x09;  // a word
constexpr uint16_t kTableDriveHeads = 0x0B;
constexpr uint16_t kTableLandingZone = 0x0C;  // a word
constexpr uint16_t kTableSectors = 0x0E;
constexpr uint8_t kTranslatedTable = 0xA0;
