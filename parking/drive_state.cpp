#include "parking/drive_state.h"

DriveState drive_state = kDriveStateAtLoad;
uint8_t failure_count = kFailureCountAtLoad;
