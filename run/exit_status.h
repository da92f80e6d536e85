// The exit status (the DOS errorlevel) tells a batch file how the run ended.
// A shutdown batch tests it with IF ERRORLEVEL, which means "this or higher".
#pragma once

#include <stdint.h>

constexpr uint8_t kExitAllParked = 0;        // also the usage path
constexpr uint8_t kExitNotAllParked = 1;     // the verdict is on the screen
constexpr uint8_t kExitInvalidArgument = 2;  // the run stopped at an argument
constexpr uint8_t kExitNoController = 3;     // a controller missed its probe
// 4 is no longer given: it meant a processor older than an 80386, which the
// program needed once. Batch files that test for it keep their meaning.
constexpr uint8_t kExitNoLongerGiven = 4;
constexpr uint8_t kExitMultitasker = 5;      // Windows or OS/2 runs; nothing done
// The highest that the program gives: a run on the simulated PC that ends
// with another status is a fault.
constexpr uint8_t kExitStatusHighest = kExitMultitasker;
// 6, VELDOR.COM failed its own check, is given by the DOS file's first code
// alone (platform/dos/self_check.S), before any of the program is unpacked.
constexpr uint8_t kExitProgramDamaged = 6;
