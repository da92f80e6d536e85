// The hard disks at the four places, p1, p2, s1 and s2 in that order, each
// with the argument that parks it at its last cylinder.
#pragma once

#include <stdint.h>

#include "run/run_state.h"

constexpr uint8_t kPlaceCount = 4;
constexpr uint8_t kPlaceNameLength = 2;

// The place as an argument names it: "p1", "p2", "s1" or "s2".
const char* place_name(uint8_t place);

struct FoundDisks {
  uint8_t count;
  uint8_t controller_answered;  // not 0 once a place had a controller
  uint8_t without_heads;  // drives with nothing to park (parking/drive_kind.h)
  // As the user would type them ("p11023"); the first `count` are in use.
  char arguments[kPlaceCount][kArgumentBufferSize];
  char* vector[kPlaceCount + 1];  // the program's path, then the arguments
};

constexpr FoundDisks kFoundDisksAtLoad = {0, 0, 0, {}, {}};

extern FoundDisks found_disks;

// Told of each place as it is asked: its kind (parking/identify_drive.h)
// and its argument, "" when it has none. A hard disk's description is in
// identify_words then, the table of a drive parked by the BIOS's table in
// bios_disk_table.
using PlaceReport = void (*)(uint8_t place, uint8_t kind, const char* argument);

// Asks the drive at each place what it is. A hard disk whose last cylinder
// the argument parse takes (1 to 32767) gets an argument, unless it has no
// heads to park. A primary drive that gives no description but shows ready
// is parked as the BIOS's table for it says, when that table is sane: p1 by
// that of disk 80h, p2 by that of 81h when p1 is a drive too. Any other
// place gets no argument. `report`, when given, hears of every place.
void find_disks(PlaceReport report);

// Says on one line that no hard disk was found, or that the drives found
// have nothing to park, and gives the exit status: 1, 3 when neither
// controller answered, or 0 when there is nothing to park.
uint8_t report_no_disk();
