#include "parking/message_line.h"

#include "parking/drive_state.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"
#include "screens/report_positions.h"

void clear_message_line() {
  console_goto(1, kMessageLineRow);
  console_clear_eol();
}

void start_report(int16_t column, int16_t row) {
  console_goto(column, row);
  if (console_new_log_line()) {
    console_print("%s%d ", drive_state.port_base == kPrimaryBase ? "p" : "s",
                  drive_state.drive_select + 1);
  }
}
