#include "parking/bios_disk_table.h"

#include "parking/park_drive.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kCylindersMax = 4096;
constexpr uint8_t kSectorsMax = 63;
constexpr uint16_t kTableDriveGeometryShift = kTableDriveCylinders - kTableCylinders;
static_assert(kTableDriveHeads - kTableHeads == kTableDriveGeometryShift, "heads as cylinders");

uint16_t word_at(const uint8_t* bytes, uint16_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

bool read_bios_table(uint8_t disk, BiosTable* table) {
  uint8_t bytes[kTableSize];
  // The vector first, into the same bytes.
  memory_read(kVectorSegment, kDisk80TableVector + disk * (kDisk81TableVector - kDisk80TableVector),
              bytes, kVectorSize);
  const uint16_t offset = word_at(bytes, 0);
  const uint16_t segment = word_at(bytes, 2);
  if ((offset | segment) == 0) {
    return false;
  }
  memory_read(segment, offset, bytes, kTableSize);
  const bool translated = bytes[kTableSignature] == kTranslatedTable;
  // A translated table keeps the drive's own cylinders and heads as many
  // bytes on as the others stand.
  const uint8_t* const own = bytes + (translated ? kTableDriveGeometryShift : 0);
  table->translated = translated;
  table->cylinders = word_at(own, kTableCylinders);
  table->heads = own[kTableHeads];
  table->sectors = bytes[translated ? kTableDriveSectors : kTableSectors];
  table->landing_zone = word_at(bytes, kTableLandingZone);
  return true;
}

uint16_t read_bios_disk_table(uint8_t disk) {
  BiosTable table;
  // A BIOS translates only drives too large for its own geometry, and those
  // describe themselves: a translated table is not taken for a drive that
  // does not.
  if (!read_bios_table(disk, &table) || table.translated ||
      table.cylinders - 1U >= kCylindersMax || table.heads == 0 ||
      table.sectors - 1U >= kSectorsMax) {
    return 0;
  }
  return table.landing_zone - 1U < kParkableCylinderMax ? table.landing_zone
                                                        : table.cylinders - 1;
}
