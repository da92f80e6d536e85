// The BIOS keyboard buffer, emptied through INT 16h.
#include "platform/dos/register_block.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kReadKey = 0x00;
constexpr uint8_t kKeyWaiting = 0x01;  // ZF set when no key waits
constexpr uint16_t kZeroFlag = 0x0040;

}  // namespace

// Only the BIOS buffer is emptied: a standard input redirected from a file
// keeps its keys.
void bios_flush_keyboard() {
  for (;;) {
    Registers& r = fresh_registers();
    r.ax = register_pair(kKeyWaiting);
    call_keyboard_services();
    if ((r.flags & kZeroFlag) != 0) {
      return;
    }
    fresh_registers().ax = register_pair(kReadKey);
    call_keyboard_services();
  }
}
