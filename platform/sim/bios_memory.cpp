#include "platform/sim/bios_memory.h"

#include "platform/bios_disk_tables.h"
#include "platform/bios_video.h"

namespace sim {

namespace {

constexpr uint32_t kAddressMask = 0xFFFFF;  // twenty address lines
// The tables lie in the extended BIOS data area at the top of the first
// 640 KB, as many BIOSes keep them.
constexpr uint16_t kTableSegment = 0x9FC0;
constexpr uint16_t kTableOffsets[kBiosTableCount] = {0x003D, 0x004D};
// The BIOS points every other vector of its interrupts (00h to 7Fh) at a
// lone IRET, as IBM's BIOS does at F000:FF53: the vectors beside those of
// the tables (INT 4Bh after INT 46h, say) are not 0000:0000.
constexpr uint16_t kIretSegment = 0xF000;
constexpr uint16_t kIretOffset = 0xFF53;
constexpr uint8_t kIret = 0xCF;
constexpr uint16_t kBiosVectors = 0x80;

uint32_t linear(uint16_t segment, uint16_t offset) {
  return ((uint32_t{segment} << 4) + offset) & kAddressMask;
}

}  // namespace

BiosMemory::BiosMemory(const BiosConfig& config, uint16_t crt_base) {
  store_word(linear(kBiosDataSegment, kBiosCrtControllerBase), crt_base);
  int tables = 0;
  const uint16_t vectors[kBiosTableCount] = {kDisk80TableVector, kDisk81TableVector};
  for (uint16_t vector = 0; vector < kBiosVectors * kVectorSize; vector += kVectorSize) {
    if (vector != kDisk80TableVector && vector != kDisk81TableVector) {
      store_word(linear(kVectorSegment, vector), kIretOffset);
      store_word(linear(kVectorSegment, vector + 2), kIretSegment);
    }
  }
  store(linear(kIretSegment, kIretOffset), kIret);
  for (int disk = 0; disk < kBiosTableCount; ++disk) {
    if (config.tables[disk].present) {
      ++tables;
      store_word(linear(kVectorSegment, vectors[disk]), kTableOffsets[disk]);
      store_word(linear(kVectorSegment, vectors[disk] + 2), kTableSegment);
      store_table(linear(kTableSegment, kTableOffsets[disk]), config.tables[disk]);
    }
  }
  store(linear(kBiosDataSegment, kBiosHardDiskCount),
        static_cast<uint8_t>(config.hard_disks == kAsTables ? tables : config.hard_disks));
}

uint8_t BiosMemory::read(uint16_t segment, uint16_t offset) const {
  const auto found = bytes_.find(linear(segment, offset));
  return found != bytes_.end() ? found->second : 0;
}

void BiosMemory::store_word(uint32_t address, uint16_t value) {
  store(address, static_cast<uint8_t>(value));
  store(address + 1, static_cast<uint8_t>(value >> 8));
}

void BiosMemory::store_table(uint32_t address, const BiosDiskTable& table) {
  const bool translated = table.translated;
  store_word(address + kTableCylinders, translated ? table.logical.cylinders : table.cylinders);
  store(address + kTableHeads, static_cast<uint8_t>(translated ? table.logical.heads : table.heads));
  store(address + kTableSectors,
        static_cast<uint8_t>(translated ? table.logical.sectors : table.sectors));
  store_word(address + kTableLandingZone, table.landing_zone);
  if (translated) {
    store(address + kTableSignature, kTranslatedTable);
    store(address + kTableDriveSectors, table.sectors);
    store_word(address + kTableDriveCylinders, table.cylinders);
    store(address + kTableDriveHeads, table.heads);
  }
}

}  // namespace sim
