// What stands at each of the four places, p1, p2, s1 and s2 in that order,
// and what /A makes of it: the one description that the listing, parking all
// and the verdict read.
#pragma once

#include <stdint.h>

#include "run/run_state.h"

constexpr uint8_t kPlaceCount = 4;
constexpr uint8_t kPlaceNameLength = 2;

// The place as an argument names it: "p1", "p2", "s1" or "s2".
const char* place_name(uint8_t place);

// What /A makes of a place. A place that holds no disk with heads to park
// (nothing, a CD-ROM, a drive that gave no description and has no sane BIOS
// table, a CompactFlash card or a solid-state drive) is not counted; a hard
// disk, or a drive parked by its BIOS table, either gets its argument or is
// left out, and a disk left out counts as a drive not parked. So does a
// place that could not be asked because the other drive of its controller
// stays busy: a park waits for that drive first.
constexpr uint8_t kPlaceNotCounted = 0;
constexpr uint8_t kPlaceWithoutHeads = 1;  // a hard disk with no heads to park
constexpr uint8_t kPlaceGetsArgument = 2;  // parked at its last cylinder
constexpr uint8_t kPlaceOtherDriveBusy = 3;  // the other drive stays busy
constexpr uint8_t kPlaceCylinderTooHigh = 4;  // its last cylinder is above 32767
constexpr uint8_t kPlaceTooFewCylinders = 5;  // it reports fewer than 2 cylinders
constexpr uint8_t kPlaceFirstLeftOut = kPlaceOtherDriveBusy;

struct FoundPlace {
  uint8_t kind;     // what stands there (parking/identify_drive.h)
  uint8_t outcome;  // what /A makes of it, above
  uint16_t cylinders;  // by its description or its BIOS table
  // As the user would type it ("p11023"); "" without an argument.
  char argument[kArgumentBufferSize];
};

constexpr uint8_t kParkedDisk = 0x80;

struct FoundDisks {
  uint8_t count;     // hard disks with an argument
  uint8_t left_out;  // hard disks without one
  uint8_t controller_answered;  // not 0 once a place had a controller
  uint8_t without_heads;  // drives with nothing to park (parking/drive_kind.h)
  FoundPlace places[kPlaceCount];
  char* vector[kPlaceCount + 1];  // the program's path, then the arguments
  // By place: kParkedDisk and the power commands that the disk's
  // description offers (parking/spin_down.h) once it has its argument; 0
  // for any other place and once its park failed.
  uint8_t power_commands[kPlaceCount];
};

constexpr FoundDisks kFoundDisksAtLoad = {0, 0, 0, 0, {}, {}, {}};

extern FoundDisks found_disks;

inline bool is_left_out(const FoundPlace& place) {
  return place.outcome >= kPlaceFirstLeftOut;
}

// Told of each place once every place is described in found_disks. A hard
// disk's description is in identify_words then.
using PlaceReport = void (*)(uint8_t place);

// Asks the drive at each place what it is and describes the place. A
// primary drive that gives no description but shows ready is parked as the
// BIOS's table for it says, when that table is sane and the BIOS counts a
// disk for it beyond those that describe themselves: p1 by that of disk
// 80h, p2 by that of 81h when p1 is a drive too
// (parking/bios_disk_table.h). `report`, when given, hears of every place.
void find_disks(PlaceReport report);

// Marks every hard disk left out as not parked on the status screen, each
// counted in failure_count. Does nothing unless find_disks left one out.
void report_left_out_disks();

// Tells that the disk that DriveState selects was not parked.
void note_not_parked();

// Lets every disk found and parked write out its cache and spin down, in
// the order of the places, as far as its description offers the commands.
void spin_down_disks();

// Says on one line that no hard disk was found, or that the drives found
// have no heads to park, and gives the exit status: 1, as for any run that
// parked nothing, or 3 when neither controller answered.
uint8_t report_no_disk();
