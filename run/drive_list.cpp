#include "run/drive_list.h"

#include "parking/bios_disk_table.h"
#include "parking/drive_capacity.h"
#include "parking/drive_description.h"
#include "parking/drive_geometry.h"
#include "parking/drive_kind.h"
#include "parking/identify_drive.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"
#include "run/exit_status.h"
#include "run/found_disks.h"

namespace {

constexpr uint8_t kBiosTablesListed = 2;
// 16,383 cylinders, 16 heads and 63 sectors, the most a description's
// geometry gives, reach 16,514,064 sectors, 8455 MB: a geometry that reaches
// further is none a drive seeks by. A disk "over 8.4 GB" is shown as 8456 MB
// or more: it holds at least 16,515,625 sectors (8,456,000,000 bytes).
constexpr uint32_t kMostReachedSectors = 16514064;
constexpr uint32_t kFewestSectorsOver8455Megabytes = 16515625;

// By kind of place, what stands there. A hard disk's line also takes its
// kind, model, firmware revision, geometry and capacity.
const char* const kPlaceLines[] = {
    "%s  no controller",
    "%s  no drive",
    "%s  busy, not asked",
    "%s  ATAPI device (CD-ROM)",
    "%s  refused IDENTIFY (older drive)",
    "%s  gave no description",
    "%s  %s %s, firmware %s\n    %u cylinders, %u heads, %u sectors, %u%s",
    "%s  older drive, by BIOS table",
    "%s  not asked",
};

// A hard disk's line when the drive leaves its firmware revision all
// blanks: the same values, the empty revision printed as nothing.
const char kHardDiskWithoutFirmwareLine[] =
    "%s  %s %s%s\n    %u cylinders, %u heads, %u sectors, %u%s";

// By described_kind().
const char* const kDriveNouns[] = {"hard disk", "CompactFlash card", "solid-state drive"};

// The end of a place's line, by outcome (run/found_disks.h): nothing for a
// place that gets its argument or is not counted, else why it gets none and
// what to do.
const char* const kOutcomeLines[] = {
    "\n",
    ", no heads to park\n",
    "\n",
    "\n    left out: the other drive stays busy\n",
    "\n    left out: over 32768 cylinders, park it by hand\n",
    "\n    left out: under 2 cylinders, park it by hand\n",
};

// At least `sectors` in a count of kSectorCountWords words.
bool holds_at_least(const uint16_t* count, uint32_t sectors) {
  const uint16_t high = static_cast<uint16_t>(sectors >> 16);
  return count[2] != 0 || count[1] > high ||
         (count[1] == high && count[0] >= static_cast<uint16_t>(sectors));
}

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
  const bool over_8455_megabytes = holds_at_least(capacity, kFewestSectorsOver8455Megabytes);
  const uint16_t shown = capacity_shown(capacity, &unit);
  const DriveGeometry geometry = described_geometry();
  const bool without_firmware = found.kind == kPlaceHardDisk && firmware[0] == 0;
  console_print(without_firmware ? kHardDiskWithoutFirmwareLine : kPlaceLines[found.kind],
                place_name(place), kDriveNouns[described_kind()], model, firmware,
                geometry.cylinders, geometry.heads, geometry.sectors, shown, unit);
  console_print(kOutcomeLines[found.outcome]);
  const uint32_t reach = geometry_reach();
  // A disk over 8.4 GB, parked by its own description (a drive parked by
  // its BIOS table left none), whose geometry reaches no further than any
  // geometry can: its last cylinder lies below its end.
  if (over_8455_megabytes && found.kind == kPlaceHardDisk && found.outcome == kPlaceGetsArgument &&
      reach <= kMostReachedSectors) {
    capacity[0] = static_cast<uint16_t>(reach);
    capacity[1] = static_cast<uint16_t>(reach >> 16);
    capacity[2] = 0;
    const uint16_t reached = capacity_shown(capacity, &unit);
    console_print("    last cylinder %u%s in; parks itself at power off and /S\n", reached, unit);
  }
}

// A line for each table of the BIOS's hard disks that describes a drive,
// with the drive's own geometry. A BIOS may keep a table of zeros for a
// disk it numbers by place: that table tells nothing, and has no line.
void print_bios_tables() {
  uint8_t disks;
  memory_read(kBiosDataSegment, kBiosHardDiskCount, &disks, 1);
  for (uint8_t disk = 0; disk < disks && disk < kBiosTablesListed; ++disk) {
    BiosTable table;
    if (read_bios_table(disk, &table) && table.cylinders != 0 && table.heads != 0 &&
        table.sectors != 0) {
      console_print("BIOS disk 8%uh: %u cylinders, %u heads, %u sectors, landing zone %u\n", disk,
                    table.cylinders, table.heads, table.sectors, table.landing_zone);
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
