#include "parking/status_wait.h"

#include "parking/bios_wait.h"
#include "parking/drive_state.h"
#include "parking/error_codes.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kRetriesMax = 32767;
constexpr uint16_t kSeekPassesEnd = 3000;
constexpr uint16_t kSeekPassesWithoutPause = 2000;
constexpr uint8_t kShortPauseCount = 10;
// One poll reads the status at most 1 + (2^32 - kPollStart) = 1,025 times.
constexpr uint32_t kPollStart = 0xFFFFFC00;
constexpr uint8_t kSettleReads = 4;

uint8_t read_status() {
  return port_in(drive_state.port_base + kRegisterStatus);
}

bool is_busy(uint8_t status) { return (status & kStatusBusy) != 0; }

// A few idle turns between the later seek passes.
void short_pause() {
  for (volatile uint8_t turn = 0; turn < kShortPauseCount; turn = turn + 1) {
  }
}

}  // namespace

// The counter runs up from `counter_start` to its wrap at 2^32, so one poll
// reads the status at most 1 + (2^32 - counter_start) times, and once for a
// start of 0.
void poll_status(uint32_t counter_start) {
  uint8_t status = read_status();
  if (!is_busy(status)) {
    drive_state.last_status = status;
    return;
  }
  uint32_t counter = counter_start;
  while (counter != 0 && is_busy(status)) {
    status = read_status();
    ++counter;
  }
  if (is_busy(status)) {
    drive_state.error_code = kErrorBusyTimeout;
  } else {
    drive_state.last_status = status;
  }
}

// Retries happen only while last_status still holds its load value 0x80.
void wait_not_busy(uint32_t counter_start) {
  poll_status(1);
  for (uint16_t retry = 1; is_busy(drive_state.last_status) && retry <= kRetriesMax;
       ++retry) {
    poll_status(counter_start);
  }
}

// At most 2,999 passes; the byte read in the last pass is never examined.
// Passes after the 2,000th add one BIOS pause each.
uint16_t wait_seek_complete() {
  wait_not_busy(1);
  poll_status(1);
  uint16_t pass = 1;
  while (pass < kSeekPassesEnd &&
         (drive_state.last_status & kStatusSeekComplete) == 0) {
    poll_status(1);
    if (pass > kSeekPassesWithoutPause) {
      bios_wait(1);
      short_pause();
    }
    ++pass;
  }
  if (pass == kSeekPassesEnd) {
    drive_state.error_code = kErrorSeekTimeout;
    return 1;
  }
  return 0;
}

bool wait_for_status(uint16_t passes, uint8_t wanted, uint8_t unwanted) {
  for (uint16_t pass = 0; pass < passes; ++pass) {
    drive_state.last_status = kStatusBusy;
    poll_status(kPollStart);
    const uint8_t status = drive_state.last_status;
    if ((status & (kStatusBusy | unwanted)) == 0 && (wanted == 0 || (status & wanted) != 0)) {
      return true;
    }
    bios_wait(1);
  }
  return false;
}

// A drive may take 400 ns to show the status of a new selection or command;
// four reads take longer.
void settle() {
  for (uint8_t read = 0; read < kSettleReads; ++read) {
    read_status();
  }
}
