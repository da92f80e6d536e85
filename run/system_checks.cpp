#include "run/system_checks.h"

#include "platform/dos_calls.h"
#include "platform/platform.h"
#include "run/exit_status.h"

namespace {

uint8_t low_byte(uint16_t value) { return static_cast<uint8_t>(value); }

bool multitasker_runs(uint8_t major) {
  if (major >= kFirstOs2Major) {
    return true;
  }
  if (major >= kFirstMultiplexDos) {
    const uint8_t enhanced = low_byte(dos_multiplex(kWindowsEnhancedCheck, 0));
    if (enhanced != kNoEnhancedWindows && enhanced != kNoEnhancedWindowsEither) {
      return true;
    }
    if (dos_multiplex(kWindowsStandardCheck, 0) == kWindowsStandardRuns) {
      return true;
    }
  }
  return dos_true_version() == kNtTrueVersion;
}

}  // namespace

uint8_t refuse_under_multitasker() {
  const uint8_t major = low_byte(dos_version());
  if (multitasker_runs(major)) {
    console_print("VELDOR cannot park disks under Windows or OS/2: run it from plain DOS.\n");
    program_exit(kExitMultitasker);
  }
  return major;
}

void flush_disk_caches(uint8_t dos_major) {
  dos_disk_reset();
  if (dos_major >= kFirstMultiplexDos) {
    dos_multiplex(kCacheCall, kCacheCommit);
  }
}
