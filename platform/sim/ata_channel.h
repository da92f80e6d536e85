// One IDE channel (controller) on the port bus: eight registers from its
// base, two devices, the drive/head register choosing which one answers.
#pragma once

#include <stdint.h>

#include "platform/sim/ata_drive.h"
#include "platform/sim/machine_config.h"

namespace sim {

class AtaChannel {
 public:
  explicit AtaChannel(const ControllerConfig& config);

  bool present() const { return bus_ != Bus::Absent; }
  uint8_t read(uint8_t offset);
  void write(uint8_t offset, uint8_t value);

  AtaDrive& drive(int index) { return drives_[index]; }
  int selected() const { return selected_; }

 private:
  Bus bus_;
  AtaDrive drives_[2];
  int selected_ = 0;
};

}  // namespace sim
