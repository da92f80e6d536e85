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

// By kind of place, what stands there. A hard disk's line also takes its
// kind, model, firmware revision, geometry and size, and says why it has no
// argument when it has none.
const char* const kPlaceLines[] = {
    "%s  no controller\n",
    "%s  no drive\n",
    "%s  busy, not asked\n",
    "%s  ATAPI device (CD-ROM)\n",
    "%s  refused IDENTIFY (older drive)\n",
    "%s  gave no description\n",
    "%s  %s %s, firmware %s\n    %u cylinders, %u heads, %u sectors, %u %s%s\n",
    "%s  older drive, parked by its BIOS table\n",
};

// By described_kind().
const char* const kDriveNouns[] = {"hard disk", "CompactFlash card", "solid-state drive"};

void print_place(uint8_t place, uint8_t kind, const char* argument) {
  char model[2 * kIdentifyModelWords + 1];
  char firmware[2 * kIdentifyFirmwareWords + 1];
  described_text(kIdentifyModel, kIdentifyModelWords, model);
  described_text(kIdentifyFirmware, kIdentifyFirmwareWords, firmware);
  const uint16_t* const geometry = identify_words + kIdentifyCurrentCylinders;
  SectorCount sectors;
  SectorCount reached;
  described_sectors(&sectors);
  reached_sectors(&reached);
  // A disk larger than its cylinders reach: its last cylinder lies inside.
  const bool beyond = more_sectors(sectors, reached);
  measure_sectors(&sectors);
  console_print(kPlaceLines[kind], place_name(place), kDriveNouns[described_kind()], model,
                firmware, geometry[0], geometry[1], geometry[2], drive_size.amount,
                unit_name(drive_size.unit),
                argument[0] != 0            ? ""
                : described_without_heads() ? ", no heads to park"
                                            : ", not parkable");
  if (kind == kPlaceHardDisk && beyond) {
    measure_sectors(&reached);
    console_print("    cylinders end at %u %s; it parks itself when off or spun down (/S)\n",
                  drive_size.amount, unit_name(drive_size.unit));
  }
}

// The tables of the BIOS's hard disks, as the BIOS left them: for the
// drives that give no description, they are all there is to know.
void print_bios_tables() {
  const uint8_t disks = bios_hard_disks();
  for (uint8_t disk = 0; disk < disks && disk < kBiosTableDisks; ++disk) {
    const BiosDiskTable& table = bios_disk_table;
    console_print(read_bios_disk_table(disk) == kTableNone
                      ? "BIOS 8%uh  no table\n"
                      : "BIOS 8%uh  %u cylinders, %u heads, %u sectors, landing zone %u\n",
                  disk, table.cylinders, table.heads, table.sectors, table.landing_zone);
  }
}

}  // namespace

uint8_t list_drives() {
  find_disks(print_place);
  print_bios_tables();
  console_print("\n");
  if (found_disks.count == 0) {
    return report_no_disk();
  }
  console_print("Parks them all:\n");
  for (uint8_t disk = 1; disk <= found_disks.count; ++disk) {
    console_print(disk == 1 ? "VELDOR %s" : " %s", found_disks.vector[disk]);
  }
  console_print("\n");
  return kExitAllParked;
}
