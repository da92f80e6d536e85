#include "parking/bios_wait.h"

#include "platform/platform.h"

namespace {

constexpr uint32_t kPauseMicroseconds = 819;
// The BIOS counts timer ticks at 0040:006C, 18.2 a second.
constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kTickCount = 0x006C;
constexpr uint32_t kTickMicroseconds = 54925;

uint8_t tick_count_low() {
  // The low byte alone: it is read in one access, so a tick that comes
  // between two bytes cannot make it look as though two had passed.
  uint8_t low = 0;
  memory_read(kBiosDataSegment, kTickCount, &low, 1);
  return low;
}

// Where the BIOS has no pause, whole ticks: the wait rounded up to ticks,
// plus the part of a tick that may already have gone when the count is
// first read, so that it is never shorter than asked. The count is only
// watched for changes, so its reset at midnight is a tick like any other.
void wait_ticks(uint32_t microseconds) {
  const uint32_t ticks = (microseconds + kTickMicroseconds - 1) / kTickMicroseconds;
  uint8_t seen = tick_count_low();
  for (uint32_t changes = 0; changes <= ticks;) {
    const uint8_t now = tick_count_low();
    if (now != seen) {
      seen = now;
      ++changes;
    }
  }
}

}  // namespace

void bios_wait(int16_t pauses) {
  for (int16_t pause = 0; pause < pauses; ++pause) {
    if (!bios_wait_us(kPauseMicroseconds)) {
      wait_ticks(kPauseMicroseconds);
    }
  }
}
