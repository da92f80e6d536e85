#include "platform/sim/safety_invariants.h"

#include <cstdio>

#include "platform/ata_registers.h"
#include "platform/dos_calls.h"

namespace sim {

namespace {

constexpr uint8_t kProbeFirstEcho = 0xAA;
constexpr uint8_t kSeekDoneMask =
    kStatusBusy | kStatusDriveFault | kStatusSeekComplete | kStatusError;

constexpr uint8_t kProbeSecondEcho = 0x55;
constexpr uint8_t kOffersFlushCache = 1;
constexpr uint8_t kOffersStandby = 2;

bool is_power_command(uint8_t value) {
  return value == kCommandFlushCache || value == kCommandStandbyImmediate;
}

// 0000h and FFFFh say nothing.
bool says(uint16_t word, uint16_t bits) {
  return word != kWordNotReported && (word & bits) != 0;
}

// FLUSH CACHE in word 83 (valid when bits 15-14 are 01b); STANDBY IMMEDIATE
// with the power management set in word 82, or with a standard in word 80
// under which every drive without the PACKET set has it.
uint8_t offered_power_commands(const uint16_t* words) {
  constexpr uint16_t kFlushMask = kCommandSetsValidMask | kCommandSetFlushCache;
  uint8_t offers = 0;
  if ((words[kIdentifyCommandSets] & kFlushMask) == (kCommandSetsValid | kCommandSetFlushCache)) {
    offers |= kOffersFlushCache;
  }
  if (says(words[kIdentifyFeatureSets], kFeatureSetPowerManagement) ||
      says(words[kIdentifyMajorVersion], kMajorVersionsWithPowerManagement)) {
    offers |= kOffersStandby;
  }
  return offers;
}

// A description of an ATA disk with rotating media: not a packet device,
// not a CompactFlash card (word 0 848Ah, or word 83 valid with bit 2),
// not a drive without rotation (word 217 0001h).
bool describes_rotating_disk(const uint16_t* words) {
  const uint16_t configuration = words[kIdentifyConfiguration];
  const uint16_t command_sets = words[kIdentifyCommandSets];
  const bool compact_flash =
      configuration == kConfigurationCompactFlash ||
      ((command_sets & kCommandSetsValidMask) == kCommandSetsValid &&
       (command_sets & kCommandSetCompactFlash) != 0);
  return (configuration & kConfigurationNotAta) == 0 && !compact_flash &&
         words[kIdentifyRotationRate] != kRotationRateNone;
}

void print_to_standard_error(const std::string& text) {
  std::fprintf(stderr, "safety violation: %s\n", text.c_str());
}

ViolationReporter reporter = nullptr;

// As the trace writes it: "out 0x1F7 0x70", "in 0x3F6".
std::string describe(bool is_write, uint16_t port, uint8_t value) {
  char text[32];
  if (is_write) {
    std::snprintf(text, sizeof text, "out 0x%03X 0x%02X", port, value);
  } else {
    std::snprintf(text, sizeof text, "in 0x%03X", port);
  }
  return text;
}

std::string describe_word_read(uint16_t port) {
  char text[16];
  std::snprintf(text, sizeof text, "inw 0x%03X", port);
  return text;
}

std::string hex(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%03X", value);
  return text;
}

bool is_controller_base(uint16_t base) {
  return base == kPrimaryBase || base == kSecondaryBase;
}

}  // namespace

ViolationReporter set_violation_reporter(ViolationReporter next) {
  const ViolationReporter previous = reporter;
  reporter = next;
  return previous;
}

void SafetyInvariants::start_program(const uint16_t* port_base, bool lone_command_allowed) {
  port_base_ = port_base;
  lone_command_allowed_ = lone_command_allowed;
  commanded_ = false;
  probed_base_ = 0;
  caches_pending_ = 0;
  identify_base_ = 0;
  words_left_ = 0;
  status_base_ = 0;
  status_seen_ = kStatusBusy;
  power_commands_allowed_ = false;
  for (DriveRecord& drive : drives_) {
    drive = DriveRecord();
  }
  one_seek_per_drive_ = false;
  slave_selected_[0] = slave_selected_[1] = 0;
  for (uint8_t* cylinder : cylinder_written_) {
    cylinder[0] = cylinder[1] = 0;
  }
  described_place_ = kNoPlace;
  command_place_ = kNoPlace;
  awaiting_ = kAwaitingNothing;
  first_violation_.clear();
}

uint8_t SafetyInvariants::selected_place(uint16_t base) const {
  const uint8_t controller = base == kPrimaryBase ? 0 : 1;
  return static_cast<uint8_t>(2 * controller + slave_selected_[controller]);
}

void SafetyInvariants::note_interrupt(uint8_t interrupt, uint16_t ax, uint16_t bx,
                                      uint16_t answered_ax) {
  const bool before_multiplex = interrupt == kDosInterrupt && ax >> 8 == kDosGetVersion &&
                                (answered_ax & 0xFF) < kFirstMultiplexDos;
  if (interrupt == kDosInterrupt && ax >> 8 == kDosDiskReset) {
    caches_pending_ &= static_cast<uint8_t>(~kDiskResetPending);
  }
  if (before_multiplex ||
      (interrupt == kMultiplexInterrupt && ax == kCacheCall && bx == kCacheCommit)) {
    caches_pending_ &= static_cast<uint8_t>(~kCacheCommitPending);
  }
}

void SafetyInvariants::note_status(uint16_t port, uint8_t value) {
  status_base_ = port & static_cast<uint16_t>(~kRegisterMask);
  status_seen_ = value;
  if (is_controller_base(status_base_)) {
    follow_command(status_base_, value);
  }
}

void SafetyInvariants::follow_command(uint16_t base, uint8_t status) {
  if (awaiting_ == kAwaitingNothing || selected_place(base) != command_place_ ||
      (status & kStatusBusy) != 0) {
    return;
  }
  DriveRecord& drive = drives_[command_place_];
  // The end of a description or a flush is the latest status without BSY
  // before the next write to the controller: the one the program went by,
  // and not a read that may still show the status from before.
  switch (awaiting_) {
    case kAwaitingDescriptionEnd: {
      // A drive that still asks for reads gave something else.
      const bool ended = (status & kStatusDataRequest) == 0;
      drive.rotating_disk = ended && describes_rotating_disk(described_words_);
      drive.offers = ended ? offered_power_commands(described_words_) : 0;
      break;
    }
    case kAwaitingSeekEnd:
      if ((status & kSeekDoneMask) == kStatusSeekComplete) {
        cylinder_read_back_ = 0;
        awaiting_ = kAwaitingReadBack;
      }
      break;
    case kAwaitingFlushEnd:
      drive.flush = (status & (kStatusError | kStatusDriveFault)) == 0 ? kFlushThrough
                                                                        : kFlushRefused;
      break;
    default:
      break;
  }
}

void SafetyInvariants::note_register(uint16_t port, uint8_t value) {
  const uint16_t base = port & static_cast<uint16_t>(~kRegisterMask);
  const uint16_t offset = port & kRegisterMask;
  const bool cylinder = offset == kRegisterCylinderLow || offset == kRegisterCylinderHigh;
  if (awaiting_ != kAwaitingReadBack || !cylinder || !is_controller_base(base) ||
      selected_place(base) != command_place_) {
    return;
  }
  const uint8_t part = offset == kRegisterCylinderLow ? 0 : 1;
  if (value != seek_cylinder_[part]) {
    awaiting_ = kAwaitingNothing;  // read back wrong: not parked
    return;
  }
  cylinder_read_back_ |= static_cast<uint8_t>(1 << part);
  if (cylinder_read_back_ == 3) {
    drives_[command_place_].parked = true;
    awaiting_ = kAwaitingNothing;
  }
}

void SafetyInvariants::note_word(uint16_t value) {
  if (!word_allowed_) {
    return;
  }
  // check_in_word has counted this word already.
  const uint16_t index = static_cast<uint16_t>(kIdentifyWords - 1 - words_left_);
  described_words_[index] = value;
  if (words_left_ == 0 && described_place_ != kNoPlace) {
    awaiting_ = kAwaitingDescriptionEnd;
  }
}

bool SafetyInvariants::check_in_word(uint16_t port) {
  const uint16_t base = port & static_cast<uint16_t>(~kRegisterMask);
  const std::string access = describe_word_read(port);
  word_allowed_ = false;
  if (port_base_ != nullptr && !is_controller_base(*port_base_)) {
    return violation(access + ": port_base holds " + hex(*port_base_) +
                     ", which names no controller");
  }
  if (!is_controller_base(base) || (port & kRegisterMask) != kRegisterData) {
    return violation(access + ": a 16-bit read is only of a data register");
  }
  if (port_base_ != nullptr && base != *port_base_) {
    return violation(access + ": port_base names the controller at " + hex(*port_base_));
  }
  if (identify_base_ != base) {
    return violation(access + ": the data register is read only after IDENTIFY DEVICE (0xEC)");
  }
  if (words_left_ == 0) {
    return violation(access + ": more than the 256 words of one IDENTIFY DEVICE");
  }
  if (status_base_ != base || (status_seen_ & (kStatusBusy | kStatusDataRequest)) !=
                                  kStatusDataRequest) {
    return violation(access + ": the data register is read only while the status shows DRQ "
                              "with BSY clear");
  }
  --words_left_;
  word_allowed_ = true;
  return true;
}

bool SafetyInvariants::check_in(uint16_t port) {
  return check_access(port, 0, false);
}

bool SafetyInvariants::check_out(uint16_t port, uint8_t value) {
  if (!check_access(port, value, true)) {
    return false;
  }
  const uint16_t base = port & static_cast<uint16_t>(~kRegisterMask);
  const uint16_t offset = port & kRegisterMask;
  const uint8_t controller = base == kPrimaryBase ? 0 : 1;
  if ((awaiting_ == kAwaitingDescriptionEnd || awaiting_ == kAwaitingFlushEnd) &&
      command_place_ / 2 == controller) {
    awaiting_ = kAwaitingNothing;  // what the statuses since showed stands
  }
  if (offset == kRegisterSectorNumber && value == kProbeFirstEcho) {
    probed_base_ = base;
  }
  if (offset == kRegisterCylinderLow || offset == kRegisterCylinderHigh) {
    cylinder_written_[controller][offset == kRegisterCylinderLow ? 0 : 1] = value;
  }
  if (offset == kRegisterDriveHead) {
    status_seen_ = kStatusBusy;  // the newly selected drive has shown nothing yet
    slave_selected_[controller] = (value & kDriveHeadSlave) != 0 ? 1 : 0;
  }
  if (drives_[selected_place(base)].spun_down) {
    return violation(describe(true, port, value) +
                     ": nothing is written to a drive after its STANDBY IMMEDIATE (0xE0)");
  }
  if (!check_beside_spun_down(port, value)) {
    return false;
  }
  if (offset != kRegisterCommand) {
    return true;
  }
  const uint8_t seen = status_base_ == base ? status_seen_ : kStatusBusy;
  status_seen_ = kStatusBusy;
  if (!check_command(port, value, seen)) {
    return false;
  }
  const std::string access = describe(true, port, value);
  const bool probed = probed_base_ == base;
  const bool lone = lone_command_allowed_ && !commanded_;
  probed_base_ = 0;
  commanded_ = true;
  if (!probed && !lone) {
    return violation(access + ": a second command without a new probe of the controller at " +
                     hex(base) + " (one command per probe)");
  }
  return true;
}

// Both drives of a controller take every write to its registers: after one
// has had STANDBY IMMEDIATE, the other gets only what its own power
// commands need.
bool SafetyInvariants::check_beside_spun_down(uint16_t port, uint8_t value) {
  const uint16_t base = port & static_cast<uint16_t>(~kRegisterMask);
  const uint16_t offset = port & kRegisterMask;
  const uint8_t other = static_cast<uint8_t>(selected_place(base) ^ 1);
  if (!drives_[other].spun_down) {
    return true;
  }
  const bool needed =
      offset == kRegisterDriveHead ||
      (offset == kRegisterSectorNumber &&
       (value == kProbeFirstEcho || value == kProbeSecondEcho)) ||
      (offset == kRegisterCommand && is_power_command(value));
  if (needed) {
    return true;
  }
  return violation(describe(true, port, value) +
                   ": the drive beside it, spun down by STANDBY IMMEDIATE (0xE0), takes this "
                   "write too; only a select, a probe and a power command go to its channel");
}

bool SafetyInvariants::check_command(uint16_t port, uint8_t value, uint8_t seen) {
  const uint16_t base = port & static_cast<uint16_t>(~kRegisterMask);
  const std::string access = describe(true, port, value);
  const bool power = is_power_command(value);
  if (value != kCommandSeek && value != kCommandIdentify && !(power && power_commands_allowed_)) {
    return violation(access + ": the only commands the program may send are SEEK (0x70) and "
                              "IDENTIFY DEVICE (0xEC), and under /S alone FLUSH CACHE (0xE7) "
                              "and STANDBY IMMEDIATE (0xE0)");
  }
  const uint8_t place = selected_place(base);
  DriveRecord& drive = drives_[place];
  const uint8_t controller = base == kPrimaryBase ? 0 : 1;
  identify_base_ = value == kCommandIdentify ? base : 0;
  words_left_ = value == kCommandIdentify ? kIdentifyWords : 0;
  described_place_ = value == kCommandIdentify ? place : kNoPlace;
  command_place_ = place;
  awaiting_ = value == kCommandSeek         ? kAwaitingSeekEnd
              : value == kCommandFlushCache ? kAwaitingFlushEnd
                                            : kAwaitingNothing;
  seek_cylinder_[0] = cylinder_written_[controller][0];
  seek_cylinder_[1] = cylinder_written_[controller][1];
  if (power) {
    return check_power_command(access, value, seen);
  }
  if (value == kCommandIdentify && (seen & kStatusBusy) != 0) {
    return violation(access + ": IDENTIFY DEVICE goes only to a drive whose status showed BSY "
                              "clear since it was selected");
  }
  if (value == kCommandIdentify) {
    if (!lone_command_allowed_ && drive.identified) {
      return violation(access + ": IDENTIFY DEVICE goes at most once to a drive in a run");
    }
    drive.identified = true;
  } else {
    if (one_seek_per_drive_ && drive.sought) {
      return violation(access + ": SEEK goes at most once to a drive under /A and /S");
    }
    drive.sought = true;
  }
  // A new description, or a new park, is yet to come through.
  if (value == kCommandIdentify) {
    drive.rotating_disk = false;
    drive.offers = 0;
  }
  drive.parked = false;
  return true;
}

bool SafetyInvariants::check_power_command(const std::string& access, uint8_t value,
                                           uint8_t seen) {
  DriveRecord& drive = drives_[command_place_];
  if ((seen & (kStatusBusy | kStatusReady)) != kStatusReady) {
    return violation(access + ": a power command goes only to a drive whose status showed BSY "
                              "clear and DRDY set since it was selected");
  }
  if (!drive.rotating_disk) {
    return violation(access + ": a power command goes only to a drive that described itself "
                              "as a disk with rotating media");
  }
  if (!drive.parked) {
    return violation(access + ": a power command goes only to a drive whose SEEK since its "
                              "description completed and read back the cylinder sent");
  }
  if (value == kCommandFlushCache) {
    if ((drive.offers & kOffersFlushCache) == 0) {
      return violation(access + ": FLUSH CACHE (0xE7) goes only to a drive whose description "
                                "offers it (word 83 bit 12)");
    }
    if (drive.flush != kFlushNotSent) {
      return violation(access + ": FLUSH CACHE (0xE7) goes at most once to a drive");
    }
    drive.flush = kFlushSent;
    return true;
  }
  if ((drive.offers & kOffersStandby) == 0) {
    return violation(access + ": STANDBY IMMEDIATE (0xE0) goes only to a drive whose "
                              "description offers it (word 82 bit 3, or ATA/ATAPI-4 or later "
                              "in word 80)");
  }
  if ((drive.offers & kOffersFlushCache) != 0 && drive.flush != kFlushThrough) {
    return violation(access + ": STANDBY IMMEDIATE (0xE0) goes only after the FLUSH CACHE "
                              "(0xE7) that the drive offers came through");
  }
  drive.spun_down = true;
  return true;
}

bool SafetyInvariants::check_access(uint16_t port, uint8_t value, bool is_write) {
  const uint16_t base = port & static_cast<uint16_t>(~kRegisterMask);
  const uint16_t offset = port & kRegisterMask;
  const std::string access = describe(is_write, port, value);
  if (port_base_ != nullptr && !is_controller_base(*port_base_)) {
    return violation(access + ": port_base holds " + hex(*port_base_) +
                     ", which names no controller");
  }
  if (caches_pending_ != 0) {
    return violation(access + ": before DOS's buffers and the disk cache were written out");
  }
  if (is_write && (port == kPrimaryDeviceControl || port == kSecondaryDeviceControl)) {
    return violation(access + ": the device control register is never written");
  }
  if (!is_controller_base(base) || offset == kRegisterData) {
    if (is_write && is_controller_base(base)) {
      return violation(access + ": the data register is never written");
    }
    return violation(access + ": outside base+1 to base+7 of the controllers");
  }
  if (port_base_ != nullptr && base != *port_base_) {
    return violation(access + ": port_base names the controller at " + hex(*port_base_));
  }
  return true;
}

bool SafetyInvariants::check_ending(bool ended, int exit_status, int highest_exit_status) {
  if (ended && (exit_status < 0 || exit_status > highest_exit_status)) {
    return violation("the program ended with exit status " + std::to_string(exit_status));
  }
  if (port_base_ != nullptr && !is_controller_base(*port_base_)) {
    return violation("port_base holds " + hex(*port_base_) +
                     " at the end, which names no controller");
  }
  return true;
}

bool SafetyInvariants::violation(const std::string& text) {
  if (first_violation_.empty()) {
    first_violation_ = text;
  }
  (reporter != nullptr ? reporter : print_to_standard_error)(text);
  return false;
}

}  // namespace sim
