// The memory of a simulated PC as far as the program reads it: the BIOS's
// hard disk count, the vectors of INT 41h and 46h and the fixed disk
// parameter tables they point at, as the machine's BIOS set-up left them,
// the CRT controller base of the active adapter, and the BIOS's other
// interrupt vectors, each at its IRET. Every other byte reads 0.
#pragma once

#include <stdint.h>

#include <map>

#include "platform/sim/machine_config.h"

namespace sim {

class BiosMemory {
 public:
  BiosMemory(const BiosConfig& config, uint16_t crt_base);
  uint8_t read(uint16_t segment, uint16_t offset) const;

 private:
  void store(uint32_t address, uint8_t value) { bytes_[address] = value; }
  void store_word(uint32_t address, uint16_t value);
  void store_table(uint32_t address, const BiosDiskTable& table);

  std::map<uint32_t, uint8_t> bytes_;  // by linear address
};

}  // namespace sim
