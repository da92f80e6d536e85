// Asks a drive what it is, with IDENTIFY DEVICE.
#pragma once

#include <stdint.h>

#include "platform/ata_registers.h"

// What stands at one place (a controller and a drive select).
constexpr uint8_t kPlaceNoController = 0;
constexpr uint8_t kPlaceNoDrive = 1;         // nothing shows ready there
constexpr uint8_t kPlaceBusy = 2;            // busy all along: not asked
constexpr uint8_t kPlaceAtapi = 3;           // a packet device, e.g. a CD-ROM
constexpr uint8_t kPlaceRefused = 4;         // aborted IDENTIFY: an older drive
constexpr uint8_t kPlaceNoDescription = 5;   // accepted it but gave no description
constexpr uint8_t kPlaceHardDisk = 6;        // its description is in identify_words
// Not given by identify_drive, but by find_disks (run/found_disks.h): a
// drive that refused or gave no description, whose BIOS table is sane
// (parking/bios_disk_table.h).
constexpr uint8_t kPlaceBiosTable = 7;
// Not asked either: the other drive of its controller stays busy, and a
// drive that is busy does not take a select, so it would answer instead.
constexpr uint8_t kPlaceUnreached = 8;

// The description of the latest drive that gave one, as it gave it
// (parking/drive_geometry.h reads the geometry it seeks by).
extern uint16_t identify_words[kIdentifyWords];

// Probes the controller that DriveState names, selects its drive and, when
// the drive shows ready, sends IDENTIFY DEVICE and reads the 256 words.
// Every wait is bounded. Leaves last_status and error_code as the waits left
// them.
uint8_t identify_drive();
