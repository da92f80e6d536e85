// The one record of controller state for the whole run.
#pragma once

#include <stdint.h>

#include "platform/ata_registers.h"

struct DriveState {
  uint8_t sector_count;
  uint8_t sector_number;
  uint8_t last_status;  // latest status read with BSY clear
  uint16_t error_code;
  uint8_t drive_select;  // 0 drive 1 (master), 1 drive 2 (slave)
  int16_t precomp_cylinder;
  uint8_t head_number;
  int16_t target_cylinder;
  uint16_t port_base;
};

// The load values are the run's defaults too: the secondary controller,
// drive 1, no error, head 0, one sector.
constexpr DriveState kDriveStateAtLoad = {1, 1, 0x80, 0, 0, 1, 0, 0, kSecondaryBase};

extern DriveState drive_state;

// Drives not parked in this run; raised by park_drive, never reset.
constexpr uint8_t kFailureCountAtLoad = 0;
extern uint8_t failure_count;
