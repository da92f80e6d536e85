#include "parking/bios_disk_table.h"

#include "platform/bios_disk_tables.h"
#include "platform/platform.h"

BiosDiskTable bios_disk_table;

namespace {

constexpr uint16_t kCylindersMax = 4096;
constexpr uint8_t kSectorsMax = 63;
constexpr uint16_t kParkableCylinderMax = 32767;

uint16_t read_word(uint16_t segment, uint16_t offset) {
  return static_cast<uint16_t>(memory_read(segment, offset) |
                               memory_read(segment, offset + 1) << 8);
}

}  // namespace

uint8_t bios_hard_disks() { return memory_read(kBiosDataSegment, kBiosHardDiskCount); }

uint8_t read_bios_disk_table(uint8_t disk) {
  const uint16_t vector = disk == 0 ? kDisk80TableVector : kDisk81TableVector;
  const uint16_t offset = read_word(kVectorSegment, vector);
  const uint16_t segment = read_word(kVectorSegment, vector + 2);
  if (offset == 0 && segment == 0) {
    return kTableNone;
  }
  const bool translated = memory_read(segment, offset + kTableSignature) == kTranslatedTable;
  BiosDiskTable& table = bios_disk_table;
  table.cylinders =
      read_word(segment, offset + (translated ? kTableDriveCylinders : kTableCylinders));
  table.heads = memory_read(segment, offset + (translated ? kTableDriveHeads : kTableHeads));
  table.sectors = memory_read(segment, offset + (translated ? kTableDriveSectors : kTableSectors));
  table.landing_zone = read_word(segment, offset + kTableLandingZone);
  const bool sane = table.cylinders != 0 && table.cylinders <= kCylindersMax && table.heads != 0 &&
                    table.sectors != 0 && table.sectors <= kSectorsMax;
  return sane ? kTableSane : kTableAbsurd;
}

uint16_t bios_table_park_cylinder() {
  const uint16_t landing_zone = bios_disk_table.landing_zone;
  if (landing_zone != 0 && landing_zone <= kParkableCylinderMax) {
    return landing_zone;
  }
  return bios_disk_table.cylinders - 1;
}
