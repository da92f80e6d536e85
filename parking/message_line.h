#pragma once

#include <stdint.h>

// Row 25 blank in the console text attribute, the cursor at (1, 25).
void clear_message_line();

// The cursor to (column, row), where a report on the drive that DriveState
// selects goes. In a log (console_new_log_line) the report is on a line of
// its own that begins with the drive's place, as an argument names it:
// "p1 1024", "s2 SEEK ERROR! NOT PARKED!".
void start_report(int16_t column, int16_t row);
