// DOS asked about the system it runs under, and told to write out its buffers.
#include "platform/dos/register_block.h"
#include "platform/dos_calls.h"
#include "platform/platform.h"

uint16_t dos_version() {
  Registers& r = fresh_registers();
  r.ax = dos_function_ax(kDosGetVersion);
  call_dos_services();
  return r.ax;
}

// A DOS that does not know the call leaves BX at 0.
uint16_t dos_true_version() {
  Registers& r = fresh_registers();
  r.ax = kDosGetTrueVersion;
  r.bx = 0;
  call_dos_services();
  return r.bx;
}

void dos_disk_reset() {
  fresh_registers().ax = dos_function_ax(kDosDiskReset);
  call_dos_services();
}

uint16_t dos_multiplex(uint16_t ax, uint16_t bx) {
  Registers& r = fresh_registers();
  r.ax = ax;
  r.bx = bx;
  call_multiplex_services();
  return r.ax;
}
