#include "run/found_disks.h"

#include "parking/bios_disk_table.h"
#include "parking/drive_kind.h"
#include "parking/drive_state.h"
#include "parking/identify_drive.h"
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

}  // namespace

const char* place_name(uint8_t place) { return kPlaceNames + (kPlaceNameLength + 1) * place; }

void find_disks(PlaceReport report) {
  bool master_shows_drive = false;
  for (uint8_t place = 0; place < kPlaceCount; ++place) {
    const bool primary = place < kFirstSecondaryPlace;
    drive_state.port_base = primary ? kPrimaryBase : kSecondaryBase;
    drive_state.drive_select = place & 1;
    drive_state.head_number = 0;
    char* argument = found_disks.arguments[found_disks.count];
    argument[0] = 0;
    uint8_t kind = identify_drive();
    found_disks.controller_answered |= kind;  // kPlaceNoController is 0
    uint16_t cylinder = 0;  // none
    if (kind == kPlaceHardDisk) {
      if (described_without_heads()) {
        ++found_disks.without_heads;
      } else {
        cylinder = identify_words[kIdentifyCurrentCylinders] - 1U;
      }
    } else if (kind >= kPlaceRefused && primary && (place == 0 || master_shows_drive) &&
               read_bios_disk_table(place) == kTableSane) {
      // It answered the probe and showed ready, and the BIOS knows it.
      kind = kPlaceBiosTable;
      cylinder = bios_table_park_cylinder();
    }
    master_shows_drive = kind >= kPlaceRefused;
    if (cylinder != 0 && cylinder <= kParkableCylinderMax) {
      text_copy(argument, place_name(place));
      text_from_number(argument + kPlaceNameLength, cylinder);
      found_disks.vector[++found_disks.count] = argument;
    }
    // The master selected again, as the channel most likely was: parking
    // waits on the selected drive before it selects its own.
    if ((place & 1) != 0) {
      drive_state.drive_select = 0;
      write_drive_select();
    }
    if (report != nullptr) {
      report(place, kind, argument);
    }
  }
}

uint8_t report_no_disk() {
  if (found_disks.without_heads != 0) {
    console_print("No drive here has heads to park.\n");
    return kExitAllParked;
  }
  console_print("No hard disk found.\n");
  return found_disks.controller_answered != 0 ? kExitNotAllParked : kExitNoController;
}
