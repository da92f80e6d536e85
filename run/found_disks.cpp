#include "run/found_disks.h"

#include "parking/bios_disk_table.h"
#include "parking/drive_geometry.h"
#include "parking/drive_kind.h"
#include "parking/drive_state.h"
#include "parking/identify_drive.h"
#include "parking/park_drive.h"
#include "parking/spin_down.h"
#include "parking/task_file.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "run/exit_status.h"

FoundDisks found_disks = kFoundDisksAtLoad;

namespace {

constexpr uint8_t kFirstSecondaryPlace = 2;

const char kPlaceNames[] = "p1\0p2\0s1\0s2";

// The description of each hard disk found, kept for the listing, which
// comes once every place is asked.
uint16_t descriptions[kPlaceCount][kIdentifyWords];

void copy_description(uint16_t* to, const uint16_t* from) {
  for (uint16_t word = 0; word < kIdentifyWords; ++word) {
    to[word] = from[word];
  }
}

void select_place(uint8_t place) {
  drive_state.port_base = place < kFirstSecondaryPlace ? kPrimaryBase : kSecondaryBase;
  drive_state.drive_select = place & 1;
}

// A hard disk is parked at its last cylinder, one less than its cylinders,
// when the argument parse takes that number (1 to 32767). A drive without
// heads is not counted.
uint8_t outcome_of(uint8_t kind, uint16_t cylinders) {
  if (kind < kPlaceHardDisk) {
    return kPlaceNotCounted;
  }
  if (kind == kPlaceHardDisk && described_without_heads()) {
    return kPlaceWithoutHeads;
  }
  if (cylinders < 2) {
    return kPlaceTooFewCylinders;
  }
  return cylinders - 1U <= kParkableCylinderMax ? kPlaceGetsArgument : kPlaceCylinderTooHigh;
}

// Asks each place in turn. A drive that stays busy does not take a select:
// the other drive of its controller is then neither selected nor asked.
// Gives how many hard disks described themselves.
uint8_t ask_places() {
  uint8_t described = 0;
  for (uint8_t place = 0; place < kPlaceCount; ++place) {
    FoundPlace& found = found_disks.places[place];
    const bool after_busy_master =
        (place & 1) != 0 && found_disks.places[place - 1].kind == kPlaceBusy;
    uint8_t kind = kPlaceUnreached;
    if (!after_busy_master) {
      select_place(place);
      drive_state.head_number = 0;
      kind = identify_drive();
    }
    found.kind = kind;
    found_disks.controller_answered |= kind;  // kPlaceNoController is 0
    if (kind == kPlaceHardDisk) {
      ++described;
      found.cylinders = described_geometry().cylinders;
      found.outcome = outcome_of(kind, found.cylinders);
      // Only a description read just now tells what the drive offers.
      found_disks.power_commands[place] = offered_power_commands();
      copy_description(descriptions[place], identify_words);
    }
    // The master selected again when it answered the probe, as the channel
    // most likely was: parking waits on the selected drive before it selects
    // its own, and probes first. Not while the slave stays busy: it would
    // not take the select.
    if ((place & 1) != 0 && found_disks.places[place - 1].kind != kPlaceNoController &&
        kind != kPlaceBusy && kind != kPlaceUnreached) {
      drive_state.drive_select = 0;
      write_drive_select();
    }
  }
  return described;
}

}  // namespace

const char* place_name(uint8_t place) { return kPlaceNames + (kPlaceNameLength + 1) * place; }

void find_disks(PlaceReport report) {
  const uint8_t described = ask_places();
  // The BIOS counts the disks that describe themselves among its own: only
  // a disk it counts beyond those can be an older drive with a table. It
  // numbers its disks in order, and has tables for the primary drives only:
  // p2 is 81h only after a drive at p1.
  uint8_t bios_disks;
  memory_read(kBiosDataSegment, kBiosHardDiskCount, &bios_disks, 1);
  uint8_t bios_disks_left = bios_disks > described ? bios_disks - described : 0;
  bool bios_disk_here = true;
  for (uint8_t place = 0; place < kPlaceCount; ++place) {
    FoundPlace& found = found_disks.places[place];
    // Refused or gave no description: it answered the probe and showed
    // ready.
    if (static_cast<uint8_t>(found.kind - kPlaceRefused) < 2 && bios_disk_here &&
        bios_disks_left != 0 && place < kFirstSecondaryPlace) {
      const uint16_t cylinder = read_bios_disk_table(place);
      if (cylinder != 0) {
        found.kind = kPlaceBiosTable;
        found.cylinders = cylinder + 1;
        found.outcome = outcome_of(kPlaceBiosTable, found.cylinders);
        --bios_disks_left;
      }
    }
    bios_disk_here = found.kind >= kPlaceRefused;
    const uint8_t other_kind = found_disks.places[place ^ 1].kind;
    // A controller that answers only with the other drive selected has no
    // drive here.
    if (found.kind == kPlaceNoController && other_kind != kPlaceNoController) {
      found.kind = kPlaceNoDrive;
    }
    // Its park would wait for ever on the other drive, or nothing at all
    // could be asked of it.
    if ((found.outcome == kPlaceGetsArgument && other_kind == kPlaceBusy) ||
        found.kind == kPlaceUnreached) {
      found.outcome = kPlaceOtherDriveBusy;
    }
    found_disks.without_heads += found.outcome == kPlaceWithoutHeads;
    if (found.outcome == kPlaceGetsArgument) {
      text_copy(found.argument, place_name(place));
      text_from_number(found.argument + kPlaceNameLength, found.cylinders - 1);
      found_disks.vector[++found_disks.count] = found.argument;
      found_disks.power_commands[place] |= kParkedDisk;
    } else {
      found_disks.power_commands[place] = 0;
      found_disks.left_out += is_left_out(found);
    }
  }
  for (uint8_t place = 0; report != nullptr && place < kPlaceCount; ++place) {
    copy_description(identify_words, descriptions[place]);
    report(place);
  }
}

void report_left_out_disks() {
  for (uint8_t place = 0; place < kPlaceCount; ++place) {
    if (is_left_out(found_disks.places[place])) {
      select_place(place);
      report_left_out();
    }
  }
}

void note_not_parked() {
  const uint8_t place = drive_state.port_base == kPrimaryBase ? 0 : kFirstSecondaryPlace;
  found_disks.power_commands[place + drive_state.drive_select] = 0;
}

void spin_down_disks() {
  for (uint8_t place = 0; place < kPlaceCount; ++place) {
    const uint8_t commands = found_disks.power_commands[place];
    if (commands != 0) {
      select_place(place);
      spin_down_drive(commands, place_name(place));
    }
  }
}

uint8_t report_no_disk() {
  // A run that parked nothing is no success, even when the drives found
  // need no parking: errorlevel 0 says "switch off now", and a disk that
  // VELDOR cannot reach (SCSI, SATA in AHCI mode) is not parked either.
  if (found_disks.without_heads != 0) {
    console_print("Nothing to park.\n");
    return kExitNotAllParked;
  }
  console_print("No hard disk found.\n");
  return found_disks.controller_answered != 0 ? kExitNotAllParked : kExitNoController;
}
