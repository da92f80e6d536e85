#include "parking/message_line.h"

#include "parking/report_positions.h"
#include "platform/platform.h"

void clear_message_line() {
  console_goto(1, kMessageLineRow);
  console_clear_eol();
}
