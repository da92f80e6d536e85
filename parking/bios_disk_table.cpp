#include "parking/bios_disk_table.h"

#include "platform/platform.h"

uint8_t bios_table[kTableSize];

namespace {

constexpr uint16_t kCylindersMax = 4096;
constexpr uint8_t kSectorsMax = 63;
constexpr uint16_t kParkableCylinderMax = 32767;

}  // namespace

uint16_t bios_table_word(uint16_t at) {
  return static_cast<uint16_t>(bios_table[at] | bios_table[at + 1] << 8);
}

bool read_bios_table(uint8_t disk) {
  // The vector first, into the same bytes.
  memory_read(kVectorSegment, kDisk80TableVector + disk * (kDisk81TableVector - kDisk80TableVector),
              bios_table, kVectorSize);
  const uint16_t offset = bios_table_word(0);
  const uint16_t segment = bios_table_word(2);
  if ((offset | segment) == 0) {
    return false;
  }
  memory_read(segment, offset, bios_table, kTableSize);
  return true;
}

uint16_t read_bios_disk_table(uint8_t disk) {
  if (!read_bios_table(disk)) {
    return 0;
  }
  const uint16_t cylinders = bios_table_word(kTableCylinders);
  const uint8_t sectors = bios_table[kTableSectors];
  const uint16_t landing_zone = bios_table_word(kTableLandingZone);
  // A BIOS translates only drives too large for its own geometry, and those
  // describe themselves: a translated table is not taken for a drive that
  // does not.
  if (bios_table[kTableSignature] == kTranslatedTable || cylinders - 1U >= kCylindersMax ||
      bios_table[kTableHeads] == 0 || sectors - 1U >= kSectorsMax) {
    return 0;
  }
  return landing_zone - 1U < kParkableCylinderMax ? landing_zone : cylinders - 1;
}
