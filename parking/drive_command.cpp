#include "parking/drive_command.h"

#include "parking/drive_state.h"
#include "parking/probe_controller.h"
#include "parking/status_wait.h"
#include "parking/task_file.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"

uint8_t send_command(uint8_t command) {
  // Selected before the probe: with a drive selected that is not there (as
  // an earlier program may leave it), some controllers answer no register.
  write_drive_select();
  if (!probe_controller()) {
    return kPlaceNoController;
  }
  settle();
  if (!wait_for_status(kReadyPasses, 0, 0)) {
    return kPlaceBusy;
  }
  if ((drive_state.last_status & kStatusReady) == 0) {
    return kPlaceNoDrive;
  }
  port_out(drive_state.port_base + kRegisterCommand, command);
  settle();
  return kCommandSent;
}
