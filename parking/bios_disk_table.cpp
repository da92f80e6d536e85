#include "parking/bios_disk_table.h"

#include "platform/bios_disk_tables.h"
#include "platform/platform.h"

BiosDiskTable bios_disk_table;

namespace {

constexpr uint16_t kCylindersMax = 4096;
constexpr uint8_t kSectorsMax = 63;
constexpr uint16_t kParkableCylinderMax = 32767;

// A fixed disk parameter table as it lies in memory (little-endian words).
struct __attribute__((packed)) TableBytes {
  uint16_t cylinders;
  uint8_t heads;
  uint8_t signature;
  uint8_t drive_sectors;
  uint8_t unused_5[4];
  uint16_t drive_cylinders;
  uint8_t drive_heads;
  uint16_t landing_zone;
  uint8_t sectors;
  uint8_t checksum;
};
static_assert(sizeof(TableBytes) == kTableSize && __builtin_offsetof(TableBytes, drive_cylinders) ==
                  kTableDriveCylinders && __builtin_offsetof(TableBytes, landing_zone) ==
                  kTableLandingZone && __builtin_offsetof(TableBytes, sectors) == kTableSectors,
              "the table's layout");

struct __attribute__((packed)) VectorBytes {
  uint16_t offset;
  uint16_t segment;
};

void read_bytes(uint16_t segment, uint16_t offset, void* bytes, uint16_t count) {
  for (uint16_t at = 0; at < count; ++at) {
    static_cast<uint8_t*>(bytes)[at] = memory_read(segment, offset + at);
  }
}

}  // namespace

uint8_t bios_hard_disks() { return memory_read(kBiosDataSegment, kBiosHardDiskCount); }

uint8_t read_bios_disk_table(uint8_t disk) {
  VectorBytes vector;
  read_bytes(kVectorSegment, disk == 0 ? kDisk80TableVector : kDisk81TableVector, &vector,
             sizeof vector);
  if ((vector.offset | vector.segment) == 0) {
    return kTableNone;
  }
  TableBytes bytes;
  read_bytes(vector.segment, vector.offset, &bytes, sizeof bytes);
  // A translated table keeps the drive's own geometry further on.
  const bool translated = bytes.signature == kTranslatedTable;
  BiosDiskTable& table = bios_disk_table;
  table.cylinders = translated ? bytes.drive_cylinders : bytes.cylinders;
  table.heads = translated ? bytes.drive_heads : bytes.heads;
  table.sectors = translated ? bytes.drive_sectors : bytes.sectors;
  table.landing_zone = bytes.landing_zone;
  const bool sane = table.cylinders - 1U < kCylindersMax && table.heads != 0 &&
                    table.sectors - 1U < kSectorsMax;
  return sane ? kTableSane : kTableAbsurd;
}

uint16_t bios_table_park_cylinder() {
  const uint16_t landing_zone = bios_disk_table.landing_zone;
  if (landing_zone - 1U < kParkableCylinderMax) {
    return landing_zone;
  }
  return bios_disk_table.cylinders - 1;
}
