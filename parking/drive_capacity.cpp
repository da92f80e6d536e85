#include "parking/drive_capacity.h"

#include "parking/identify_drive.h"
#include "platform/ata_registers.h"

DriveSize drive_size;

namespace {

constexpr int8_t kCountWords = 3;
constexpr uint8_t kUnitMegabytes = 0;
constexpr uint8_t kUnitGigabytes = 1;
constexpr uint16_t kAmountMax = 9999;
constexpr uint16_t kUnitStep = 1000;
// 10^6 bytes are 15,625 / 8 sectors of 512 bytes, 10^9 bytes 125 times that.
constexpr uint16_t kSectorsPerEightMegabytes = 15625;
constexpr uint16_t kEightMegabytesPerGigabyte = 125;
constexpr uint16_t kEightMegabytesBelowTenGigabytes = 1250;

const char kUnitNames[] = "MB\0GB\0TB\0PB";

// Divides `count` by `divisor` a word at a time and gives the remainder;
// every step fits in 32 bits.
uint16_t divide(SectorCount* count, uint16_t divisor) {
  uint32_t remainder = 0;
  for (int8_t word = kCountWords - 1; word >= 0; --word) {
    remainder = remainder << 16 | count->words[word];
    count->words[word] = static_cast<uint16_t>(remainder / divisor);
    remainder %= divisor;
  }
  return static_cast<uint16_t>(remainder);
}

}  // namespace

const char* unit_name(uint8_t unit) { return kUnitNames + 3 * unit; }

void described_sectors(SectorCount* count) {
  const uint16_t command_sets = identify_words[kIdentifyCommandSets];
  const bool wide = (command_sets & kCommandSetsValidMask) == kCommandSetsValid &&
                    (command_sets & kCommandSet48BitAddress) != 0;
  const uint16_t* from = identify_words + (wide ? kIdentifySectorTotal48 : kIdentifySectorTotal);
  count->words[0] = from[0];
  count->words[1] = from[1];
  count->words[2] = wide ? from[2] : 0;
}

void reached_sectors(SectorCount* count) {
  const uint16_t* geometry = identify_words + kIdentifyCurrentCylinders;
  const uint32_t tracks = static_cast<uint32_t>(geometry[0]) * geometry[1];
  const uint32_t low = (tracks & 0xFFFF) * geometry[2];
  const uint32_t high = (tracks >> 16) * geometry[2] + (low >> 16);
  count->words[0] = static_cast<uint16_t>(low);
  count->words[1] = static_cast<uint16_t>(high);
  count->words[2] = static_cast<uint16_t>(high >> 16);
}

bool more_sectors(const SectorCount& count, const SectorCount& than) {
  for (int8_t word = kCountWords - 1; word >= 0; --word) {
    if (count.words[word] != than.words[word]) {
      return count.words[word] > than.words[word];
    }
  }
  return false;
}

void measure_sectors(SectorCount* count) {
  const uint16_t remainder = divide(count, kSectorsPerEightMegabytes);
  if (count->words[2] == 0 && count->words[1] == 0 &&
      count->words[0] < kEightMegabytesBelowTenGigabytes) {
    drive_size.amount = static_cast<uint16_t>(
        count->words[0] * 8U + static_cast<uint32_t>(remainder) * 8 / kSectorsPerEightMegabytes);
    drive_size.unit = kUnitMegabytes;
    return;
  }
  divide(count, kEightMegabytesPerGigabyte);
  drive_size.unit = kUnitGigabytes;
  while (count->words[2] != 0 || count->words[1] != 0 || count->words[0] > kAmountMax) {
    divide(count, kUnitStep);
    ++drive_size.unit;
  }
  drive_size.amount = count->words[0];
}
