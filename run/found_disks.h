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
  // As the user would type them ("p11023"); the first `count` are in use.
  char arguments[kPlaceCount][kArgumentBufferSize];
  char* vector[kPlaceCount + 1];  // the program's path, then the arguments
  // By place: kParkedDisk and the power commands that the disk's
  // description offers (parking/spin_down.h) for a disk with an argument,
  // 0 for any other place and once the disk's park failed.
  uint8_t power_commands[kPlaceCount];
};

constexpr uint8_t kParkedDisk = 0x80;

constexpr FoundDisks kFoundDisksAtLoad = {0, 0, {}, {}, {}};

extern FoundDisks found_disks;

// Told of each place as it is asked: its kind (parking/identify_drive.h)
// and its argument, "" when it has none. A hard disk's description is in
// identify_words then.
using PlaceReport = void (*)(uint8_t place, uint8_t kind, const char* argument);

// Asks the drive at each place what it is. A hard disk whose last cylinder
// the argument parse takes (1 to 32767) gets an argument; any other place
// none. `report`, when given, hears of every place.
void find_disks(PlaceReport report);

// Tells that the disk that DriveState selects was not parked.
void note_not_parked();

// Lets every disk found and parked write out its cache and spin down, in
// the order of the places, as far as its description offers the commands.
void spin_down_disks();

// Says on one line that no hard disk was found and gives the exit status:
// 1, or 3 when neither controller answered.
uint8_t report_no_disk();
