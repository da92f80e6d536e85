#include "parking/spin_down.h"

#include "parking/drive_command.h"
#include "parking/drive_kind.h"
#include "parking/drive_state.h"
#include "parking/identify_drive.h"
#include "parking/status_wait.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"
#include "screens/report_positions.h"

namespace {

// A flush may write a whole cache out, after a SEEK to the far end, and a
// spin-down writes out what is left: three times as long as IDENTIFY, half
// a minute to a minute.
constexpr uint16_t kPowerCommandPasses = 3 * kAnswerPasses;

// By outcome: the place, then the command and the status and error bytes.
const char* const kOutcomeLines[] = {
    "%s spun down",
    "%s: no standby command",
    "%s %s refused: %xh %xh",
    "%s %s: no answer",
    "%s: other drive stays busy",
};

// FFFFh, like 0000h, says nothing.
bool offers(uint16_t word, uint16_t bits) {
  return word != kWordNotReported && (word & bits) != 0;
}

// Sends `command` once the drive is ready, after a fresh probe, and waits
// for BSY to clear again. The select goes out only once the drive selected
// before shows BSY clear: a busy drive ignores it, and the command would
// reach that drive, one spun down just before, say.
uint8_t run_power_command(uint8_t command) {
  if (!wait_for_status(kReadyPasses, 0, 0)) {
    return kOtherDriveBusy;
  }
  if (send_command(command) != kCommandSent || !wait_for_status(kPowerCommandPasses, 0, 0)) {
    return kPowerCommandUnanswered;
  }
  if ((drive_state.last_status & (kStatusError | kStatusDriveFault)) != 0) {
    drive_state.error_code = port_in(drive_state.port_base + kRegisterError);
    return kPowerCommandRefused;
  }
  return kSpunDown;
}

}  // namespace

uint8_t offered_power_commands() {
  const uint16_t* const words = identify_words;
  if (described_without_heads()) {
    return 0;
  }
  uint8_t commands = 0;
  constexpr uint16_t kFlushMask = kCommandSetsValidMask | kCommandSetFlushCache;
  if ((words[kIdentifyCommandSets] & kFlushMask) == (kCommandSetsValid | kCommandSetFlushCache)) {
    commands = kOffersFlushCache;
  }
  if (offers(words[kIdentifyFeatureSets], kFeatureSetPowerManagement) ||
      offers(words[kIdentifyMajorVersion], kMajorVersionsWithPowerManagement)) {
    commands |= kOffersStandby;
  }
  return commands;
}

uint8_t spin_down_drive(uint8_t commands, const char* name) {
  const char* command_name = "FLUSH";
  uint8_t outcome = kSpunDown;
  if ((commands & kOffersFlushCache) != 0) {
    outcome = run_power_command(kCommandFlushCache);
  }
  if (outcome == kSpunDown) {
    command_name = "STANDBY";
    outcome = (commands & kOffersStandby) != 0
                  ? run_power_command(kCommandStandbyImmediate)
                  : kNoStandbyCommand;
  }
  const bool primary = drive_state.port_base == kPrimaryBase;
  console_goto(kSpinDownColumnPrimary + (primary ? 0 : kSpinDownColumnStep),
               kSpinDownRowDrive1 + drive_state.drive_select);
  // Its line names the drive already; in a log it has a line of its own.
  console_new_log_line();
  console_print(kOutcomeLines[outcome], name, command_name, drive_state.last_status,
                drive_state.error_code);
  return outcome;
}
