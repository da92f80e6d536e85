#include "parking/bios_wait.h"

#include "platform/platform.h"

namespace {

constexpr uint32_t kPauseMicroseconds = 819;

}  // namespace

void bios_wait(int16_t pauses) {
  for (int16_t pause = 0; pause < pauses; ++pause) {
    bios_wait_us(kPauseMicroseconds);
  }
}
