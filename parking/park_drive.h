#pragma once

#include <stdint.h>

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
