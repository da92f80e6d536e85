// DOS asked about the system it runs under, and told to write out its buffers.
#include "platform/dos/interrupt_call.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kDiskReset = 0x0D;
constexpr uint8_t kGetVersion = 0x30;
constexpr uint16_t kGetTrueVersion = 0x3306;

}  // namespace

uint16_t dos_version() {
  Registers& r = interrupt_registers;
  r.ax = register_pair(kGetVersion);
  call_dos_services();
  return r.ax;
}

// A DOS older than 5 does not know the call and leaves BX as it was: 0.
uint16_t dos_true_version() {
  Registers& r = interrupt_registers;
  r.ax = kGetTrueVersion;
  r.bx = 0;
  call_dos_services();
  return r.bx;
}

void dos_disk_reset() {
  interrupt_registers.ax = register_pair(kDiskReset);
  call_dos_services();
}

uint16_t dos_multiplex(uint16_t ax, uint16_t bx) {
  Registers& r = interrupt_registers;
  r.ax = ax;
  r.bx = bx;
  call_multiplex_services();
  return r.ax;
}
