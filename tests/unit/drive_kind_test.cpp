// What kind of drive a description tells of: the marks of a CompactFlash
// card and of a drive without rotating media, and the near misses.
#include <gtest/gtest.h>

#include <string.h>

#include "parking/drive_kind.h"
#include "parking/identify_drive.h"
#include "platform/ata_registers.h"

namespace {

// Checks that described_kind() sorts a drive by words 0 and 83 and the rotation rate of its
// description, and that described_without_heads() agrees in each case. The feature set bit counts
// with bits 15-14 at 01b, not at 00b or 11b: 0x4004 makes a card, 0x0004 and 0xC004 do not. Word 0
// must match whole, so 0x848B, one bit off 0x848A, stays a rotating disk. A card's mark wins over
// a rotation rate of none.
TEST(DriveKindTest, EachMarkOfADriveWithoutHeads) {
  const struct {
    const char* name;
    uint16_t configuration;
    uint16_t command_sets;
    uint16_t rotation_rate;
    uint8_t kind;
  } cases[] = {
      {"a fixed disk", 0x0040, 0x0000, 0x0000, kDescribedRotating},
      {"a disk giving its rotation rate", 0x0040, 0x4000, 7200, kDescribedRotating},
      {"a card by word 0", kConfigurationCompactFlash, 0x0000, 0x0000, kDescribedCompactFlash},
      {"a card by its feature set", 0x0040, 0x4004, 0x0000, kDescribedCompactFlash},
      {"the feature set bit in an invalid word 83", 0x0040, 0x0004, 0x0000, kDescribedRotating},
      {"the feature set bit with bits 15-14 at 11b", 0x0040, 0xC004, 0x0000, kDescribedRotating},
      {"a word 0 close to a card's", 0x848B, 0x4000, 0x0000, kDescribedRotating},
      {"a solid-state drive", 0x0040, 0x4000, kRotationRateNone, kDescribedSolidState},
      {"a card that also says it does not rotate", kConfigurationCompactFlash, 0x0000,
       kRotationRateNone, kDescribedCompactFlash},
  };
  for (const auto& each : cases) {
    // Clearing the words first keeps a mark of the case before from deciding this one.
    memset(identify_words, 0, sizeof identify_words);
    identify_words[kIdentifyConfiguration] = each.configuration;
    identify_words[kIdentifyCommandSets] = each.command_sets;
    identify_words[kIdentifyRotationRate] = each.rotation_rate;
    EXPECT_EQ(described_kind(), each.kind) << each.name;
    EXPECT_EQ(described_without_heads(), each.kind != kDescribedRotating) << each.name;
  }
}

}  // namespace
