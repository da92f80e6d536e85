// One simulated IDE device behind a channel. It latches every task-file
// write (both devices of a channel see them all), answers only while
// selected, and works out the status of each command when it arrives.
#pragma once

#include <stdint.h>

#include "platform/ata_registers.h"
#include "platform/sim/hot_path.h"
#include "platform/sim/machine_config.h"
#include "platform/sim/trace.h"

namespace sim {

class AtaDrive {
 public:
  explicit AtaDrive(const DriveConfig& config);

  bool present() const { return config_.type != DeviceType::None; }
  void latch(uint8_t offset, uint8_t value) { latched_[offset] = value; }
  void command(uint8_t code);
  // The data register: the next word of the description while DRQ shows.
  uint16_t read_data();
  bool data_requested() const { return words_left_ != 0; }
  VELDOR_SIM_HOT uint8_t read(uint8_t offset) {
    if (offset == kRegisterStatus) {
      return status();
    }
    return offset == kRegisterError ? error_ : latched_[offset];
  }

  // How many status reads after the latest one give the same byte again.
  uint64_t same_status_reads_ahead() const {
    if (reads_ <= busy_for_) {
      return busy_for_ - reads_;
    }
    return reads_ < dsc_from_ ? dsc_from_ - 1 - reads_ : kForever;
  }
  // Status reads made and counted elsewhere (see Pc::port_in).
  void take_reads(uint64_t count) { reads_ += count; }

  // Status reads since the last command (or power-on); the first is 1.
  uint64_t reads_since_command() const { return reads_; }

  // Its platters stopped by STANDBY IMMEDIATE, and no command since.
  bool spun_down() const { return spun_down_; }

  // The next status read would show BSY.
  bool busy() const { return reads_ < busy_for_; }

 private:
  void abort_command();
  void offer_description();
  void take_power_command(PowerAnswer answer, bool stops_platters);

  // The hot path of every status poll: kept inline and cheap.
  VELDOR_SIM_HOT uint8_t status() {
    ++reads_;
    if (reads_ <= busy_for_) {
      return kStatusBusy;
    }
    return reads_ >= dsc_from_ ? settled_ | kStatusSeekComplete : settled_;
  }

  DriveConfig config_;
  uint8_t latched_[8] = {};
  uint8_t error_ = 0;
  // The status of the current command: BSY for the first busy_for_ reads
  // (kForever never ends), then settled_, with DSC from read dsc_from_ on
  // (kForever: never).
  uint64_t reads_ = 0;
  uint64_t busy_for_ = 0;
  uint64_t dsc_from_ = 0;
  uint8_t settled_ = 0;
  uint16_t description_[kIdentifyWords] = {};
  uint16_t words_left_ = 0;  // of the description, still to be read
  bool spun_down_ = false;
};

}  // namespace sim
