#pragma once

#include <stdint.h>

constexpr uint16_t kControllerAnswered = 0;
constexpr uint16_t kControllerMissing = 1;

// Parks the drive that DriveState selects at target_cylinder and reports the
// outcome on the status screen. When no controller answers it prints
// "Controller not found!" and gives kControllerMissing: the caller must then
// end the program at once, without touching the controller or the screen.
uint16_t park_drive();

// Reports the drive that DriveState selects as not parked although no
// command went to it, as a failed park is reported: the caller found no
// cylinder to park it on.
void report_left_out();
