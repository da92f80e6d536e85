#include "parking/drive_kind.h"

#include "parking/identify_drive.h"
#include "platform/ata_registers.h"

uint8_t described_kind() {
  const uint16_t command_sets = identify_words[kIdentifyCommandSets];
  if (identify_words[kIdentifyConfiguration] == kConfigurationCompactFlash ||
      ((command_sets & kCommandSetsValidMask) == kCommandSetsValid &&
       (command_sets & kCommandSetCompactFlash) != 0)) {
    return kDescribedCompactFlash;
  }
  if (identify_words[kIdentifyRotationRate] == kRotationRateNone) {
    return kDescribedSolidState;
  }
  return kDescribedRotating;
}

bool described_without_heads() { return described_kind() != kDescribedRotating; }
