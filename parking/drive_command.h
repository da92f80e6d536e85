// Gives one command to the drive that DriveState selects, once it is ready.
#pragma once

#include <stdint.h>

#include "parking/identify_drive.h"

// Nothing stood in the way: the command went out.
constexpr uint8_t kCommandSent = 0xFF;

// Selects the drive, probes the controller and, when the drive shows BSY
// clear and ready within a second or two, writes `command` and lets the
// drive's first status reads go by. Gives kCommandSent, or what stands at
// the place: kPlaceNoController, kPlaceBusy or kPlaceNoDrive.
uint8_t send_command(uint8_t command);
