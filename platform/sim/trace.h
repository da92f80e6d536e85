// Every port access and BIOS pause, in order. A run of identical entries is
// kept as one entry with a repeat count, so that a poll of 2^32 status reads
// costs no memory.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/sim/hot_path.h"

namespace sim {

// Interrupt: a call into DOS or the multiplex interrupt, with AX and BX as
// the program set them. InWord: a 16-bit read of a data register.
enum class Access : uint8_t { In, Out, Wait, Interrupt, InWord };

struct TraceEntry {
  Access kind;
  uint16_t port;           // In, Out, InWord
  uint16_t value;          // In, Out, InWord
  uint32_t microseconds;   // Wait
  uint64_t repeat;
  uint8_t interrupt = 0;   // Interrupt: its number and the registers
  uint16_t ax = 0;
  uint16_t bx = 0;

  bool operator==(const TraceEntry& other) const {
    return kind == other.kind && port == other.port && value == other.value &&
           microseconds == other.microseconds && repeat == other.repeat &&
           interrupt == other.interrupt && ax == other.ax && bx == other.bx;
  }
};

class Trace {
 public:
  VELDOR_SIM_HOT void record_port(Access kind, uint16_t port, uint16_t value) {
    if (open_.repeat != 0 && open_.kind == kind && open_.port == port &&
        open_.value == value) {
      ++open_.repeat;
      return;
    }
    record(TraceEntry{kind, port, value, 0, 1});
  }

  void record_interrupt(uint8_t interrupt, uint16_t ax, uint16_t bx) {
    record(TraceEntry{Access::Interrupt, 0, 0, 0, 1, interrupt, ax, bx});
  }

  // `count` more of the latest port access, made in a row.
  void extend_open_entry(uint64_t count) { open_.repeat += count; }

  void record_wait(uint32_t microseconds) {
    if (open_.repeat != 0 && open_.kind == Access::Wait &&
        open_.microseconds == microseconds) {
      ++open_.repeat;
      return;
    }
    record(TraceEntry{Access::Wait, 0, 0, microseconds, 1});
  }

  std::vector<TraceEntry> entries() const;
  void clear();
  // Reads of a port, byte or word, e.g. the status registers.
  uint64_t reads_of(uint16_t port) const;

  // Port accesses only, the calls of DOS left out.
  uint64_t port_accesses() const;

  // One line per access, as "out 0x1F3 0xAA", "in 0x1F7 0x50", "wait 819",
  // "inw 0x1F0 0x0040", "int 0x2F ax 0x4A10 bx 0x0001".
  static std::string line(const TraceEntry& entry);
  // Every access one by one, each as its line; at most `limit` lines.
  std::vector<std::string> lines(uint64_t limit = 1000000) const;

 private:
  void record(const TraceEntry& entry);

  std::vector<TraceEntry> closed_;
  TraceEntry open_{Access::In, 0, 0, 0, 0};  // the run still growing; repeat 0: none
};

}  // namespace sim
