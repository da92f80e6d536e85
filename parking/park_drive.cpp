#include "parking/park_drive.h"

#include "parking/check_result.h"
#include "parking/drive_state.h"
#include "parking/error_codes.h"
#include "parking/message_line.h"
#include "parking/probe_controller.h"
#include "parking/status_wait.h"
#include "parking/task_file.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"
#include "screens/report_positions.h"

namespace {

bool on_primary() { return drive_state.port_base == kPrimaryBase; }
bool on_drive_1() { return drive_state.drive_select == 0; }

void report_missing_controller() {
  start_report(on_primary() ? kNotFoundColumnPrimary : kNotFoundColumnSecondary,
               kNotFoundRow);
  console_print("Controller not found!");
}

void goto_failure_line() {
  start_report(on_primary() ? kFailureColumnPrimary : kFailureColumnSecondary,
               on_drive_1() ? kFailureRowDrive1 : kFailureRowDrive2);
}

void print_detail_message() {
  switch (drive_state.error_code) {
    case kErrorAbortedCommand:
      start_report(kAbortedDetailColumn, kMessageLineRow);
      console_print("Aborted command - check port or drive info.");
      break;
    case kErrorTrackZeroNotFound:
      start_report(kNoSeekCompleteDetailColumn, kMessageLineRow);
      console_print("No Seek Complete");
      break;
    case kErrorIdNotFound:
      start_report(kInvalidCylinderDetailColumn, kMessageLineRow);
      console_print("Invalid Cylinder try a lower cylinder number");
      break;
    default:
      break;
  }
}

const char kNotParked[] = "NOT PARKED!";

void report_seek_failure() {
  ++failure_count;
  goto_failure_line();
  console_print("SEEK ERROR! %s", kNotParked);
  clear_message_line();
  print_detail_message();
}

void verify_cylinder() {
  const uint8_t high = port_in(drive_state.port_base + kRegisterCylinderHigh);
  const uint8_t low = port_in(drive_state.port_base + kRegisterCylinderLow);
  const uint16_t read_back = static_cast<uint16_t>(high << 8 | low);
  if (read_back == static_cast<uint16_t>(drive_state.target_cylinder)) {
    start_report(on_primary() ? kCylinderColumnPrimary : kCylinderColumnSecondary,
                 on_drive_1() ? kCylinderRowDrive1 : kCylinderRowDrive2);
    console_print("%d", static_cast<int16_t>(read_back));
    return;
  }
  ++failure_count;
  goto_failure_line();
  console_print("Seek ERROR! Drive %d NOT PARKED!", drive_state.drive_select + 1);
}

}  // namespace

void report_left_out() {
  ++failure_count;
  goto_failure_line();
  console_print(kNotParked);
}

bool park_drive() {
  if (!probe_controller()) {
    report_missing_controller();
    return false;
  }
  drive_state.error_code = kErrorNone;
  drive_state.head_number = 0;
  drive_state.precomp_cylinder = -1;
  drive_state.sector_number = 1;
  drive_state.sector_count = 1;
  write_task_file();
  port_out(drive_state.port_base + kRegisterCommand, kCommandSeek);
  drive_state.last_status = 0;
  // A time-out of the seek wait also leaves its code in error_code, which
  // check_result goes by: the wait's own result adds nothing.
  wait_seek_complete();
  if (!check_result()) {
    report_seek_failure();
  } else {
    verify_cylinder();
  }
  return true;
}
