#pragma once

#include <stdint.h>

// The highest cylinder an argument parks a drive at: the cylinder goes to
// the drive as a signed 16-bit number, and those above 32767 read as
// negative ones.
constexpr uint16_t kParkableCylinderMax = 32767;

// Parks the drive that DriveState selects at target_cylinder and reports the
// outcome on the status screen. Gives whether its controller answered: when
// it did not, "Controller not found!" stands on the screen and the caller
// must end the program at once, without touching the controller or the
// screen.
bool park_drive();

// Reports the drive that DriveState selects as not parked although no
// command went to it, as a failed park is reported: the caller found no
// cylinder to park it on.
void report_left_out();
