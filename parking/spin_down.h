// Lets a parked drive write out its cache and stop its platters, with the
// ATA power commands FLUSH CACHE and STANDBY IMMEDIATE.
#pragma once

#include <stdint.h>

// Which of the two commands a description (identify_words) offers.
constexpr uint8_t kOffersFlushCache = 0x01;
constexpr uint8_t kOffersStandby = 0x02;

// The commands that the description offers, none for a drive without heads.
uint8_t offered_power_commands();

// What became of one drive.
constexpr uint8_t kSpunDown = 0;
constexpr uint8_t kNoStandbyCommand = 1;
constexpr uint8_t kPowerCommandRefused = 2;     // ERR or DF: last_status, error_code
constexpr uint8_t kPowerCommandUnanswered = 3;  // no controller, or busy to the end
constexpr uint8_t kOtherDriveBusy = 4;  // the drive selected before stays busy: nothing sent

// Sends the drive that DriveState selects FLUSH CACHE, then STANDBY
// IMMEDIATE, as far as `commands` offers them and each came through; every
// wait is bounded, and nothing follows STANDBY IMMEDIATE. Reports the outcome
// on the status screen, on the drive's row below the pictures, under the
// place's `name`.
uint8_t spin_down_drive(uint8_t commands, const char* name);
