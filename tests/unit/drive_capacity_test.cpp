// The capacity a description gives, in the units the listing shows: words
// 60-61 or, with 48-bit addresses, 100-102, worked out without 64-bit
// arithmetic.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "parking/drive_capacity.h"
#include "parking/identify_drive.h"
#include "platform/ata_registers.h"

namespace {

constexpr uint16_t k48BitAddresses = kCommandSetsValid | kCommandSet48BitAddress;

void describe(uint16_t cylinders, uint16_t heads, uint16_t sectors, uint32_t total,
              uint16_t command_sets, uint64_t total_48) {
  memset(identify_words, 0, sizeof identify_words);
  identify_words[kIdentifyValidity] = kValidityCurrentGeometry;
  identify_words[kIdentifyCurrentCylinders] = cylinders;
  identify_words[kIdentifyCurrentHeads] = heads;
  identify_words[kIdentifyCurrentSectors] = sectors;
  identify_words[kIdentifySectorTotal] = static_cast<uint16_t>(total);
  identify_words[kIdentifySectorTotal + 1] = static_cast<uint16_t>(total >> 16);
  identify_words[kIdentifyCommandSets] = command_sets;
  for (int word = 0; word < 4; ++word) {
    identify_words[kIdentifySectorTotal48 + word] = static_cast<uint16_t>(total_48 >> (16 * word));
  }
}

TEST(DriveCapacityTest, TheCapacityInDecimalUnits) {
  const struct {
    const char* name;
    uint16_t cylinders, heads, sectors;
    uint32_t total;
    uint16_t command_sets;
    uint64_t total_48;
    const char* shown;
  } cases[] = {
      {"QEMU's 40 MB disk", 81, 16, 63, 81648, 0, 0, "41 MB"},
      {"no LBA count: by the geometry", 615, 4, 17, 0, 0, 0, "21 MB"},
      {"a cylinder past the geometry", 1024, 16, 63, 1025 * 1008, 0, 0, "528 MB"},
      {"9,999 MB, the most shown in MB", 16383, 16, 63, 19531249, 0, 0, "9999 MB"},
      {"10 GB", 16383, 16, 63, 19531250, 0, 0, "10 GB"},
      {"an 8.4 GB disk", 16383, 16, 63, 16514064, 0, 0, "8455 MB"},
      {"160 GB by words 100-103", 16383, 16, 63, 268435455, k48BitAddresses, 312581808, "160 GB"},
      {"words 100-103 unused without bit 10", 16383, 16, 63, 268435455, kCommandSetsValid,
       312581808, "137 GB"},
      {"bit 10 in an invalid word 83", 16383, 16, 63, 268435455, kCommandSet48BitAddress,
       312581808, "137 GB"},
      {"4 TB: above 32 bits", 16383, 16, 63, 268435455, k48BitAddresses, 7814037168ULL, "4000 GB"},
      {"9,999 GB, the most shown in GB", 16383, 16, 63, 268435455, k48BitAddresses,
       19529296875ULL, "9999 GB"},
      {"10,000 GB", 16383, 16, 63, 268435455, k48BitAddresses, 19531250000ULL, "10 TB"},
      {"the largest 48-bit count", 16383, 16, 63, 0, k48BitAddresses, 0xFFFFFFFFFFFFULL, "144 PB"},
      {"only word 103: beyond 48 bits, so by the geometry", 16383, 16, 63, 0, k48BitAddresses,
       0xFFFF000000000000ULL, "8455 MB"},
      {"no geometry", 0, 0, 0, 1000, 0, 0, "0 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    describe(c.cylinders, c.heads, c.sectors, c.total, c.command_sets, c.total_48);
    uint16_t count[kSectorCountWords];
    described_capacity(count);
    const char* unit = nullptr;
    const uint16_t shown = capacity_shown(count, &unit);
    EXPECT_EQ(std::to_string(shown) + unit, c.shown);
  }
}

}  // namespace
