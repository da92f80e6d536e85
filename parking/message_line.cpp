#include "parking/message_line.h"

#include "platform/platform.h"
#include "screens/report_positions.h"

void clear_message_line() {
  console_goto(1, kMessageLineRow);
  console_clear_eol();
}
