#include "parking/check_result.h"

#include "parking/drive_state.h"
#include "parking/error_codes.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"

bool check_result() {
  if (drive_state.error_code != kErrorNone) {
    return false;
  }
  const uint8_t status = drive_state.last_status;
  if ((status & kStatusDriveFault) != 0) {
    drive_state.error_code = kErrorDriveFault;
    return false;
  }
  if ((status & kStatusSeekComplete) == 0) {
    drive_state.error_code = kErrorNoSeekComplete;
    return false;
  }
  if ((status & kStatusError) != 0) {
    drive_state.error_code = port_in(drive_state.port_base + kRegisterError);
    return false;
  }
  drive_state.error_code = kErrorNone;
  return true;
}
