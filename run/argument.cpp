#include "run/argument.h"

#include "parking/drive_state.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"
#include "run/run_state.h"

namespace {

constexpr uint8_t kNumberTextStart = 2;
constexpr uint16_t kSignBit = 0x8000;

// Gives the controller's base for 'p', 'P', 's' or 'S', else 0.
uint16_t controller_base(char letter) {
  if (letter == 'p' || letter == 'P') {
    return kPrimaryBase;
  }
  if (letter == 's' || letter == 'S') {
    return kSecondaryBase;
  }
  return 0;
}

}  // namespace

// The place is exactly a controller letter and a drive digit: a typo there
// must not park another drive. The number is read leniently (blanks, a sign,
// digits up to the first other character), but it must fit in 16 bits.
int16_t parse_argument(const char* argument) {
  const uint16_t base = controller_base(argument[0]);
  if (base == 0 || (argument[1] != '1' && argument[1] != '2')) {
    return 0;
  }
  drive_state.port_base = base;
  drive_state.drive_select = static_cast<uint8_t>(argument[1] - '1');
  text_copy(run_state.number, argument + kNumberTextStart);
  // The two cylinder registers hold 16 bits: 0 to 65535 reach the drive as
  // they are, and so do -32768 to -1, whose high word is all ones; any other
  // number would wrap to another cylinder. The test goes by the two 16-bit
  // halves, not by a 32-bit comparison: clang 14 compiles that comparison
  // wrongly for the MSP430 at -Oz (it refused every number below 32768).
  const uint32_t value = static_cast<uint32_t>(parse_decimal(run_state.number));
  const uint16_t high = static_cast<uint16_t>(value >> 16);
  const uint16_t low = static_cast<uint16_t>(value);
  const bool fits = high == 0 || (high == 0xFFFF && (low & kSignBit) != 0);
  if (!fits) {
    return 0;
  }
  return static_cast<int16_t>(low);
}
