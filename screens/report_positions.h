// Where the parking reports land on the status screen, as (column, row). The
// status screen's layout puts its number fields at the cylinder positions.
#pragma once

#include <stdint.h>

#include "screens/screen_images.h"

constexpr int16_t kNotFoundColumnPrimary = 17;
constexpr int16_t kNotFoundColumnSecondary = 45;
constexpr int16_t kNotFoundRow = 14;

constexpr int16_t kFailureColumnPrimary = 16;
constexpr int16_t kFailureColumnSecondary = 45;
constexpr int16_t kFailureRowDrive1 = 11;
constexpr int16_t kFailureRowDrive2 = 13;

constexpr int16_t kCylinderColumnPrimary = 33;
constexpr int16_t kCylinderColumnSecondary = 62;
constexpr int16_t kCylinderRowDrive1 = 10;
constexpr int16_t kCylinderRowDrive2 = 12;

constexpr int16_t kMessageLineRow = kScreenRows;  // the last row
// "ALL DRIVES WERE NOT PARKED!!!" on the message line.
constexpr int16_t kVerdictColumn = 27;
constexpr int16_t kAbortedDetailColumn = 19;
constexpr int16_t kNoSeekCompleteDetailColumn = 33;
constexpr int16_t kInvalidCylinderDetailColumn = 16;

// Below the pictures, in rows they leave blank: what became of each drive
// that was spun down after its park.
constexpr int16_t kSpinDownColumnPrimary = 17;
constexpr int16_t kSpinDownColumnStep = 29;  // to the secondary column, 46
constexpr int16_t kSpinDownRowDrive1 = 21;  // drive 2 on the row below

// Where the cursor is left at the end: the start of the first blank row
// below the closing screen.
constexpr int16_t kPromptColumn = 1;
constexpr int16_t kPromptRow = 22;
