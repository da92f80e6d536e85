// Values of DriveState::error_code. The program's own codes share one range
// with the raw bytes of the drive's error register.
#pragma once

#include <stdint.h>

constexpr uint16_t kErrorNone = 0;
constexpr uint16_t kErrorNoSeekComplete = 2;
constexpr uint16_t kErrorDriveFault = 5;
constexpr uint16_t kErrorBusyTimeout = 6;
constexpr uint16_t kErrorSeekTimeout = 7;

// Raw error-register bytes that get a detail message.
constexpr uint16_t kErrorTrackZeroNotFound = 0x02;
constexpr uint16_t kErrorAbortedCommand = 0x04;
constexpr uint16_t kErrorIdNotFound = 0x10;
