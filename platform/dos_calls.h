// The DOS and multiplex interrupt calls that VELDOR makes before it touches a
// controller, and what their answers mean: the one place where they are
// written down, for the program and the simulated PC alike.
#pragma once

#include <stdint.h>

constexpr uint8_t kDosInterrupt = 0x21;
constexpr uint8_t kMultiplexInterrupt = 0x2F;

// INT 21h functions, by their number in AH.
constexpr uint8_t kDosPrintString = 0x09; // DS:DX up to a '$' to standard output
constexpr uint8_t kDosDiskReset = 0x0D;   // DOS writes out its buffers
constexpr uint8_t kDosGetVersion = 0x30;  // AL the major version, AH the minor
constexpr uint8_t kDosExit = 0x4C;        // AL the exit status (the errorlevel)
// INT 21h AX=3306h: BL the major, BH the minor of the true version. A DOS
// older than 5 does not know the call and leaves BX as it was.
constexpr uint16_t kDosGetTrueVersion = 0x3306;

// The AX of a call that takes its function in AH and nothing in AL.
constexpr uint16_t dos_function_ax(uint8_t function) {
  return static_cast<uint16_t>(function << 8);
}

// DOS 2 has no multiplex interrupt: its vector may point anywhere.
constexpr uint8_t kFirstMultiplexDos = 3;
// OS/2's DOS sessions report its version times ten: 10 for 1.x, 20 for 2.x.
constexpr uint8_t kFirstOs2Major = 10;
// Windows NT, 2000 and XP all give their DOS sessions the true version 5.50.
constexpr uint16_t kNtTrueVersion = 50 << 8 | 5;

// INT 2Fh AX=1600h: AL 00h or 80h when no enhanced-mode Windows runs, else
// its version.
constexpr uint16_t kWindowsEnhancedCheck = 0x1600;
constexpr uint8_t kNoEnhancedWindows = 0x00;
constexpr uint8_t kNoEnhancedWindowsEither = 0x80;
// INT 2Fh AX=4680h: AX 0 when Windows runs in real or standard mode.
constexpr uint16_t kWindowsStandardCheck = 0x4680;
constexpr uint16_t kWindowsStandardRuns = 0x0000;
// INT 2Fh AX=4A10h BX=0001h: a write-behind cache writes out what it holds.
constexpr uint16_t kCacheCall = 0x4A10;
constexpr uint16_t kCacheCommit = 0x0001;
