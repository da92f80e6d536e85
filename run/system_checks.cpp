#include "run/system_checks.h"

#include "platform/platform.h"
#include "run/exit_status.h"

namespace {

// DOS 2 has no multiplex interrupt: its vector may point anywhere.
constexpr uint8_t kFirstMultiplexDos = 3;
// OS/2's DOS sessions report its version times ten: 10 for 1.x, 20 for 2.x.
constexpr uint8_t kFirstOs2Major = 10;
// Windows NT, 2000 and XP all give their DOS sessions the true version 5.50.
constexpr uint16_t kNtTrueVersion = 50 << 8 | 5;

constexpr uint16_t kWindowsEnhancedCheck = 0x1600;
constexpr uint8_t kNoEnhancedWindows = 0x00;
constexpr uint8_t kNoEnhancedWindowsEither = 0x80;
constexpr uint16_t kWindowsStandardCheck = 0x4680;
constexpr uint16_t kWindowsStandardRuns = 0x0000;
constexpr uint16_t kCacheCall = 0x4A10;
constexpr uint16_t kCacheCommit = 0x0001;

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
