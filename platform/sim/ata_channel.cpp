#include "platform/sim/ata_channel.h"

#include "platform/ata_registers.h"

namespace sim {

namespace {

constexpr uint8_t kStuckEcho = 0xAA;
constexpr uint8_t kNoStatus = 0x00;
constexpr uint32_t kEveryCylinder = 65536;

bool slave_only(const ControllerConfig& config) {
  return config.master.type == DeviceType::None && config.slave.type != DeviceType::None;
}

// The master as the channel sees it: with PhantomMaster the absent one
// becomes a disk that completes every SEEK at once, on any cylinder, and
// aborts IDENTIFY.
DriveConfig effective_master(const ControllerConfig& config) {
  if (config.absent_master == AbsentMaster::PhantomMaster && slave_only(config)) {
    DriveConfig phantom = healthy_disk(kEveryCylinder);
    phantom.identify = IdentifyAnswer::Aborts;
    return phantom;
  }
  return config.master;
}

}  // namespace

AtaChannel::AtaChannel(const ControllerConfig& config)
    : bus_(config.bus),
      absent_master_(config.absent_master),
      absent_slave_(config.absent_slave),
      drives_{AtaDrive(effective_master(config)), AtaDrive(config.slave)} {}

uint8_t AtaChannel::read_for_absent(uint8_t offset) {
  // An absent slave behind a present master reads 0 on every register, like
  // an empty channel, or the master answers for it but for the status.
  if (selected_ != 0 || !drives_[1].present()) {
    const bool master_answers = selected_ != 0 && drives_[0].present() &&
                                absent_slave_ == AbsentSlave::MasterAnswers;
    return master_answers && offset != kRegisterStatus ? drives_[0].read(offset) : 0;
  }
  switch (absent_master_) {
    case AbsentMaster::NobodyAnswers:
      return 0;
    case AbsentMaster::SlaveAnswersWithAbort:
      if (offset == kRegisterError && command_to_absent_master_) {
        return kErrorBitAborted;
      }
      break;
    case AbsentMaster::SlaveAnswers:
    case AbsentMaster::PhantomMaster:  // never absent: see effective_master
      break;
  }
  return offset == kRegisterStatus ? kNoStatus : drives_[1].read(offset);
}

uint8_t AtaChannel::read_odd_bus(uint8_t offset) {
  if (bus_ == Bus::Zero) {
    return 0;
  }
  if (offset == kRegisterSectorNumber) {
    return kStuckEcho;
  }
  AtaDrive& drive = drives_[selected_];
  return drive.present() ? drive.read(offset) : 0;
}

uint16_t AtaChannel::read_word(uint8_t offset) {
  AtaDrive* drive = answering_drive();
  return offset == kRegisterData && drive != nullptr ? drive->read_data() : 0;
}

void AtaChannel::write(uint8_t offset, uint8_t value) {
  if (offset == kRegisterCommand) {
    // A command for an absent device is not executed: nothing answers it.
    if (drives_[selected_].present()) {
      drives_[selected_].command(value);
    } else if (selected_ == 0) {
      command_to_absent_master_ = true;
    }
    return;
  }
  // A drive that is busy does not take a new selection: the select is
  // lost, and the busy drive stays the one that answers.
  if (offset == kRegisterDriveHead && drives_[selected_].present() && drives_[selected_].busy()) {
    return;
  }
  drives_[0].latch(offset, value);
  drives_[1].latch(offset, value);
  if (offset == kRegisterDriveHead) {
    selected_ = (value & kDriveHeadSlave) != 0 ? 1 : 0;
  }
}

}  // namespace sim
