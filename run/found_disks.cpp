#include "run/found_disks.h"

#include "parking/bios_disk_table.h"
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
constexpr uint16_t kParkableCylinderMax = 32767;

const char kPlaceNames[] = "p1\0p2\0s1\0s2";

void select_place(uint8_t place) {
  drive_state.port_base = place < kFirstSecondaryPlace ? kPrimaryBase : kSecondaryBase;
  drive_state.drive_select = place & 1;
}

// A hard disk is parked at its last cylinder, one less than its cylinders,
// when the argument parse takes that number (1 to 32767). A drive without
// heads is not counted.
uint8_t outcome_of(uint8_t kind, uint16_t cylinders) {
  if (kind < kPlaceHardDisk || (kind == kPlaceHardDisk && described_without_heads())) {
    return kPlaceNotCounted;
  }
  if (cylinders < 2) {
    return kPlaceTooFewCylinders;
  }
  return cylinders - 1U <= kParkableCylinderMax ? kPlaceGetsArgument : kPlaceCylinderTooHigh;
}

}  // namespace

const char* place_name(uint8_t place) { return kPlaceNames + (kPlaceNameLength + 1) * place; }

void find_disks(PlaceReport report) {
  // The BIOS has tables for the primary drives only, and numbers its disks
  // in order: p2 is 81h only after a drive at p1.
  bool bios_disk_here = true;
  for (uint8_t place = 0; place < kPlaceCount; ++place) {
    FoundPlace& found = found_disks.places[place];
    select_place(place);
    drive_state.head_number = 0;
    uint8_t kind = identify_drive();
    found_disks.controller_answered |= kind;  // kPlaceNoController is 0
    uint16_t cylinders = identify_words[kIdentifyCurrentCylinders];
    // Refused or gave no description: it answered the probe and showed
    // ready.
    if (static_cast<uint8_t>(kind - kPlaceRefused) < 2 && bios_disk_here &&
        place < kFirstSecondaryPlace) {
      const uint16_t cylinder = read_bios_disk_table(place);
      if (cylinder != 0) {
        kind = kPlaceBiosTable;
        cylinders = cylinder + 1;
      }
    }
    bios_disk_here = kind >= kPlaceRefused;
    found.kind = kind;
    found.outcome = outcome_of(kind, cylinders);
    found_disks.without_heads += kind == kPlaceHardDisk && found.outcome == kPlaceNotCounted;
    found.argument[0] = 0;
    if (found.outcome == kPlaceGetsArgument) {
      text_copy(found.argument, place_name(place));
      text_from_number(found.argument + kPlaceNameLength, static_cast<uint16_t>(cylinders - 1));
      found_disks.vector[++found_disks.count] = found.argument;
      // Only a description read just now tells what the drive offers.
      found_disks.power_commands[place] =
          kParkedDisk | (found.kind == kPlaceHardDisk ? offered_power_commands() : 0);
    } else if (is_left_out(found)) {
      ++found_disks.left_out;
    }
    // The master selected again, as the channel most likely was: parking
    // waits on the selected drive before it selects its own.
    if ((place & 1) != 0) {
      drive_state.drive_select = 0;
      write_drive_select();
    }
    if (report != nullptr) {
      report(place);
    }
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
