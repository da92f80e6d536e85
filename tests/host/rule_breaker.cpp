// veldor-sim with a stand-in for the program that breaks a safety rule at
// once: with the caches written out, as a run starts, it writes the primary
// controller's device control register. The
// linker sends the runner's call of the program's entry here (--wrap), so
// that the test sees veldor-sim end after a violation as a user would.
#include "parking/drive_state.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"

// The entry, int veldor_main(int, char**), by its name for the linker.
extern "C" int __wrap__Z11veldor_mainiPPc(int, char**) {
  dos_disk_reset();
  dos_multiplex(0x4A10, 0x0001);
  drive_state.port_base = kPrimaryBase;
  port_out(kPrimaryDeviceControl, 0x04);
  return 0;
}
