#include "run/argument.h"

#include "parking/drive_state.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"
#include "run/run_state.h"

namespace {

constexpr uint8_t kNumberTextStart = 2;
// The two cylinder registers hold 16 bits: 32768 to 65535 reach the drive
// as they are, a larger number would wrap to another cylinder.
constexpr int32_t kCylinderMax = 0xFFFF;
constexpr int32_t kCylinderMin = -0x8000;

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
  const int32_t value = parse_decimal(run_state.number);
  if (value > kCylinderMax || value < kCylinderMin) {
    return 0;
  }
  return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}
