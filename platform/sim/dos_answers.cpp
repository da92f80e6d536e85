#include "platform/sim/dos_answers.h"

#include "platform/dos_calls.h"

namespace sim {

namespace {

constexpr uint16_t kDos5 = 0x0005;               // AL 5, AH 0 (BL, BH for 3306h)
constexpr uint16_t kOs2Version = 0x0014;         // AL 20: OS/2 2.x
constexpr uint16_t kWindows310Enhanced = 0x0A03; // AL 3, AH 10

CallRegisters dos_call(DosEnvironment environment, CallRegisters in) {
  CallRegisters out = in;
  if (in.ax >> 8 == kDosGetVersion) {
    out.ax = environment == DosEnvironment::Os2 ? kOs2Version : kDos5;
  } else if (in.ax == kDosGetTrueVersion) {
    out.bx = environment == DosEnvironment::WindowsNt ? kNtTrueVersion : kDos5;
  }
  return out;
}

CallRegisters multiplex_call(DosEnvironment environment, CallRegisters in) {
  CallRegisters out = in;
  if (in.ax == kWindowsEnhancedCheck && environment == DosEnvironment::WindowsEnhanced) {
    out.ax = kWindows310Enhanced;
  } else if (in.ax == kWindowsStandardCheck && environment == DosEnvironment::WindowsStandard) {
    out.ax = kWindowsStandardRuns;
  }
  return out;
}

}  // namespace

CallRegisters dos_answer(DosEnvironment environment, uint8_t interrupt, CallRegisters in) {
  if (interrupt == kDosInterrupt) {
    return dos_call(environment, in);
  }
  if (interrupt == kMultiplexInterrupt) {
    return multiplex_call(environment, in);
  }
  return in;
}

}  // namespace sim
