#include "platform/sim/ata_channel.h"

namespace sim {

namespace {

constexpr uint8_t kSectorNumber = 3;
constexpr uint8_t kDriveHead = 6;
constexpr uint8_t kCommand = 7;
constexpr uint8_t kSlaveBit = 0x10;
constexpr uint8_t kStuckEcho = 0xAA;

}  // namespace

AtaChannel::AtaChannel(const ControllerConfig& config)
    : bus_(config.bus), drives_{AtaDrive(config.master), AtaDrive(config.slave)} {}

uint8_t AtaChannel::read_odd_bus(uint8_t offset) {
  if (bus_ == Bus::Zero) {
    return 0;
  }
  if (offset == kSectorNumber) {
    return kStuckEcho;
  }
  AtaDrive& drive = drives_[selected_];
  return drive.present() ? drive.read(offset) : 0;
}

void AtaChannel::write(uint8_t offset, uint8_t value) {
  if (offset == kCommand) {
    drives_[selected_].command(value);
    return;
  }
  drives_[0].latch(offset, value);
  drives_[1].latch(offset, value);
  if (offset == kDriveHead) {
    selected_ = (value & kSlaveBit) != 0 ? 1 : 0;
  }
}

}  // namespace sim
