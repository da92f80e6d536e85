#include "parking/bios_disk_table.h"

#include "platform/bios_disk_tables.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kCylindersMax = 4096;
constexpr uint8_t kSectorsMax = 63;
constexpr uint16_t kParkableCylinderMax = 32767;
constexpr uint16_t kVectorSize = 4;

// The bytes last read: a vector, then the table it points at.
uint8_t bytes[kTableSize];

uint16_t word_at(uint16_t at) { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }

}  // namespace

uint16_t read_bios_disk_table(uint8_t disk) {
  memory_read(kVectorSegment, kDisk80TableVector + disk * (kDisk81TableVector - kDisk80TableVector),
              bytes, kVectorSize);
  const uint16_t offset = word_at(0);
  const uint16_t segment = word_at(2);
  if ((offset | segment) == 0) {
    return 0;
  }
  memory_read(segment, offset, bytes, kTableSize);
  const uint16_t cylinders = word_at(kTableCylinders);
  const uint8_t sectors = bytes[kTableSectors];
  const uint16_t landing_zone = word_at(kTableLandingZone);
  // A BIOS translates only drives too large for its own geometry, and those
  // describe themselves: a translated table is not taken for a drive that
  // does not.
  if (bytes[kTableSignature] == kTranslatedTable || cylinders - 1U >= kCylindersMax ||
      bytes[kTableHeads] == 0 || sectors - 1U >= kSectorsMax) {
    return 0;
  }
  return landing_zone - 1U < kParkableCylinderMax ? landing_zone : cylinders - 1;
}
