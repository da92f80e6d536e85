// One IDE channel (controller) on the port bus: eight registers from its
// base, two devices, the drive/head register choosing which one answers.
//
// A channel with a slave and no master: ATA/ATAPI-4 (T13 d1153r18) section
// 9.16, "Single device configurations" (9.16.2 "Device 1 only
// configurations", kept as 9.16.2 in ATA/ATAPI-6, T13 d1410): while the host
// selects the absent device 0, device 1 answers reads of the command block
// registers as if it were selected, except the Status and Alternate Status
// registers, which read 00h, and it ignores a command written to the command
// register (EXECUTE DEVICE DIAGNOSTIC apart). The other answers of
// AbsentMaster are emulators' departures from that rule.
//
// While the selected drive shows BSY, a write to the drive/head register is
// ignored, as drives do (the ATA standards let the host write the Device
// register only while BSY and DRQ are clear): the busy drive stays selected.
#pragma once

#include <stdint.h>

#include "platform/sim/ata_drive.h"
#include "platform/sim/hot_path.h"
#include "platform/sim/machine_config.h"
#include "platform/sim/trace.h"

namespace sim {

class AtaChannel {
 public:
  explicit AtaChannel(const ControllerConfig& config);

  bool present() const { return bus_ != Bus::Absent; }
  VELDOR_SIM_HOT uint8_t read(uint8_t offset) {
    if (bus_ == Bus::Normal) {
      AtaDrive& drive = drives_[selected_];
      return drive.present() ? drive.read(offset) : read_for_absent(offset);
    }
    return read_odd_bus(offset);
  }
  void write(uint8_t offset, uint8_t value);
  // A 16-bit read: the data register of the selected drive; 0 where nothing
  // answers.
  uint16_t read_word(uint8_t offset);

  // The drive whose registers a read reaches, when it is a drive of its own
  // (a normal bus with the selected device present); else nullptr.
  AtaDrive* answering_drive() {
    return bus_ == Bus::Normal && drives_[selected_].present() ? &drives_[selected_] : nullptr;
  }
  AtaDrive& drive(int index) { return drives_[index]; }
  int selected() const { return selected_; }

 private:
  uint8_t read_odd_bus(uint8_t offset);
  uint8_t read_for_absent(uint8_t offset);

  Bus bus_;
  AbsentMaster absent_master_;
  AbsentSlave absent_slave_;
  AtaDrive drives_[2];
  int selected_ = 0;
  bool command_to_absent_master_ = false;
};

}  // namespace sim
