#include "parking/drive_capacity.h"

#include "parking/drive_geometry.h"
#include "parking/identify_drive.h"
#include "platform/ata_registers.h"

namespace {

// A gigabyte, 10^9 bytes, is 1,953,125 sectors of 512 bytes; a megabyte
// 15,625 / 8 of them.
constexpr uint32_t kSectorsPerGigabyte = 1953125;
constexpr uint16_t kSectorEighthsPerMegabyte = 15625;
constexpr uint8_t kEighths = 8;
constexpr uint16_t kMegabytesPerGigabyte = 1000;
constexpr uint16_t kUnitStep = 1000;
constexpr uint16_t kLargestShown = 10000;
constexpr char kUnits[] = " MB\0 GB\0 TB\0 PB";
constexpr uint8_t kUnitSize = 4;

uint32_t low32(const uint16_t* count) { return count[0] | uint32_t{count[1]} << 16; }

// Divides the count by `divisor`, a byte at a time from the top (the bytes of
// a word lie low byte first): each step divides less than 32 bits. Gives the
// remainder.
uint32_t divide(uint16_t* count, uint32_t divisor) {
  uint8_t* const bytes = reinterpret_cast<uint8_t*>(count);
  uint32_t remainder = 0;
  for (uint8_t at = 2 * kSectorCountWords; at-- > 0;) {
    remainder = remainder << 8 | bytes[at];
    bytes[at] = static_cast<uint8_t>(remainder / divisor);
    remainder %= divisor;
  }
  return remainder;
}

}  // namespace

void described_capacity(uint16_t* count) {
  const bool has_48_bit_count =
      (identify_words[kIdentifyCommandSets] & (kCommandSetsValidMask | kCommandSet48BitAddress)) ==
      (kCommandSetsValid | kCommandSet48BitAddress);
  const uint16_t* const words =
      identify_words + (has_48_bit_count ? kIdentifySectorTotal48 : kIdentifySectorTotal);
  count[0] = words[0];
  count[1] = words[1];
  count[2] = has_48_bit_count ? words[2] : 0;
  if ((count[0] | count[1] | count[2]) == 0) {
    const uint32_t reach = geometry_reach();
    count[0] = static_cast<uint16_t>(reach);
    count[1] = static_cast<uint16_t>(reach >> 16);
  }
}

uint32_t geometry_reach() {
  const DriveGeometry geometry = described_geometry();
  // Heads and sectors are bytes in any geometry a drive seeks by (the task
  // file has 4 bits for the head, 8 for the sector), so the product fits.
  return uint32_t{geometry.cylinders} * static_cast<uint8_t>(geometry.heads) *
         static_cast<uint8_t>(geometry.sectors);
}

uint16_t capacity_shown(uint16_t* count, const char** unit) {
  const uint32_t rest = divide(count, kSectorsPerGigabyte);
  // At most 2^48 sectors: under 2^28 gigabytes.
  uint32_t shown = low32(count);
  *unit = kUnits;
  if (shown < kLargestShown / kMegabytesPerGigabyte) {
    return static_cast<uint16_t>(shown * kMegabytesPerGigabyte +
                                 rest * kEighths / kSectorEighthsPerMegabyte);
  }
  for (*unit += kUnitSize; shown >= kLargestShown; *unit += kUnitSize) {
    shown /= kUnitStep;
  }
  return static_cast<uint16_t>(shown);
}
