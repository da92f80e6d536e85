#include "run/drive_list.h"

#include "parking/bios_disk_table.h"
#include "parking/drive_capacity.h"
#include "parking/drive_description.h"
#include "parking/drive_kind.h"
#include "parking/identify_drive.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"
#include "run/exit_status.h"
#include "run/found_disks.h"

namespace {

constexpr uint8_t kBiosTablesListed = 2;
// 16,383 cylinders, 16 heads and 63 sectors, the most a description's
// geometry gives, reach 16,514,064 sectors (00FB FC10h): a count whose high
// word is higher lies beyond every such geometry.
constexpr uint16_t kMostReachedHigh = 0x00FB;
constexpr uint16_t kMostReachedMegabytes = 8455;

// By kind of place, what stands there. A hard disk's line also takes its
// kind, model, firmware revision, geometry and capacity.
const char* const kPlaceLines[] = {
    "%s  no controller\n",
    "%s  no drive\n",
    "%s  busy, not asked\n",
    "%s  ATAPI device (CD-ROM)\n",
    "%s  refused IDENTIFY (older drive)\n",
    "%s  gave no description\n",
    "%s  %s %s, firmware %s\n    %u cylinders, %u heads, %u sectors, %u%s%s\n",
    "%s  older drive, by BIOS table\n",
};

// By described_kind().
const char* const kDriveNouns[] = {"hard disk", "CompactFlash card", "solid-state drive"};

// After a hard disk's geometry, by outcome (run/found_disks.h): nothing for a
// disk that gets its argument, else why it gets none and what to do. A hard
// disk that is not counted has no heads.
const char* const kOutcomeLines[] = {
    ", no heads to park",
    "",
    "\n    left out: over 32768 cylinders, park it by hand",
    "\n    left out: under 2 cylinders, park it by hand",
};

// A line for every place: what the words of a description say is only
// printed for a hard disk. A disk over 8.4 GB is parked at its last
// cylinder all the same, over data: a line says where that lies.
void print_place(uint8_t place) {
  const FoundPlace& found = found_disks.places[place];
  char model[2 * kIdentifyModelWords + 1];
  char firmware[2 * kIdentifyFirmwareWords + 1];
  uint16_t capacity[kSectorCountWords];
  const char* unit;
  described_text(kIdentifyModel, kIdentifyModelWords, model);
  described_text(kIdentifyFirmware, kIdentifyFirmwareWords, firmware);
  described_capacity(capacity);
  const uint16_t shown = capacity_shown(capacity, &unit);
  const uint16_t* const geometry = identify_words + kIdentifyCurrentCylinders;
  console_print(kPlaceLines[found.kind], place_name(place), kDriveNouns[described_kind()], model,
                firmware, geometry[0], geometry[1], geometry[2], shown, unit,
                kOutcomeLines[found.outcome]);
  const uint32_t reach = geometry_reach();
  // A disk over 8.4 GB (more than 8455 MB), parked by its own description (a
  // drive parked by its BIOS table left none), whose geometry reaches no
  // further than any geometry can: its last cylinder lies below its end.
  if ((unit[1] != 'M' || shown > kMostReachedMegabytes) && found.kind == kPlaceHardDisk &&
      found.outcome == kPlaceGetsArgument && (reach >> 16) <= kMostReachedHigh) {
    capacity[0] = static_cast<uint16_t>(reach);
    capacity[1] = static_cast<uint16_t>(reach >> 16);
    const uint16_t reached = capacity_shown(capacity, &unit);
    console_print("    last cylinder %u%s in; parks itself at power off and /S\n", reached, unit);
  }
}

// A line for each table of the BIOS's hard disks, as the BIOS keeps it: a
// translated table with the drive's own geometry.
void print_bios_tables() {
  uint8_t disks;
  memory_read(kBiosDataSegment, kBiosHardDiskCount, &disks, 1);
  for (uint8_t disk = 0; disk < disks && disk < kBiosTablesListed; ++disk) {
    if (read_bios_table(disk)) {
      // A translated table: the drive's own geometry over the one the BIOS
      // shows its callers.
      if (bios_table[kTableSignature] == kTranslatedTable) {
        bios_table[kTableCylinders] = bios_table[kTableDriveCylinders];
        bios_table[kTableCylinders + 1] = bios_table[kTableDriveCylinders + 1];
        bios_table[kTableHeads] = bios_table[kTableDriveHeads];
        bios_table[kTableSectors] = bios_table[kTableDriveSectors];
      }
      console_print("BIOS disk 8%uh: %u cylinders, %u heads, %u sectors, landing zone %u\n", disk,
                    bios_table_word(kTableCylinders), bios_table[kTableHeads],
                    bios_table[kTableSectors], bios_table_word(kTableLandingZone));
    }
  }
}

}  // namespace

uint8_t list_drives() {
  find_disks(print_place);
  print_bios_tables();
  console_print("\n");
  if (found_disks.count + found_disks.left_out == 0) {
    return report_no_disk();
  }
  if (found_disks.count == 0) {
    return kExitNotAllParked;
  }
  console_print(found_disks.left_out == 0 ? "Parks them all:\n" : "Parks the others:\n");
  for (uint8_t disk = 1; disk <= found_disks.count; ++disk) {
    console_print(disk == 1 ? "VELDOR %s" : " %s", found_disks.vector[disk]);
  }
  console_print("\n");
  return kExitAllParked;
}
