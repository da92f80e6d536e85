// One simulated IDE device behind a channel. It latches every task-file
// write (both devices of a channel see them all), answers only while
// selected, and works out the status of each command when it arrives.
#pragma once

#include <stdint.h>

#include "platform/sim/machine_config.h"

namespace sim {

class AtaDrive {
 public:
  explicit AtaDrive(const DriveConfig& config);

  bool present() const { return config_.type != DeviceType::None; }
  void latch(uint8_t offset, uint8_t value) { latched_[offset] = value; }
  void command(uint8_t code);
  uint8_t read(uint8_t offset);

  // Status reads since the last command (or power-on); the first is 1.
  uint64_t reads_since_command() const { return reads_; }
  uint8_t last_command() const { return last_command_; }

 private:
  uint8_t status();

  DriveConfig config_;
  uint8_t latched_[8] = {};
  uint8_t error_ = 0;
  uint8_t last_command_ = 0;
  // The status of the current command: BSY for the first busy_for_ reads,
  // then settled_, with DSC from read dsc_from_ on.
  uint64_t reads_ = 0;
  uint64_t busy_for_ = 0;
  uint64_t dsc_from_ = 0;
  uint8_t settled_ = 0;
};

}  // namespace sim
