// Every port access and BIOS pause, in order. A run of identical entries is
// kept as one entry with a repeat count, so that a poll of 2^32 status reads
// costs no memory.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace sim {

enum class Access : uint8_t { In, Out, Wait };

struct TraceEntry {
  Access kind;
  uint16_t port;           // In, Out
  uint8_t value;           // In, Out
  uint32_t microseconds;   // Wait
  uint64_t repeat;

  bool operator==(const TraceEntry& other) const {
    return kind == other.kind && port == other.port && value == other.value &&
           microseconds == other.microseconds && repeat == other.repeat;
  }
};

class Trace {
 public:
  void record_port(Access kind, uint16_t port, uint8_t value) {
    if (!entries_.empty()) {
      TraceEntry& last = entries_.back();
      if (last.kind == kind && last.port == port && last.value == value) {
        ++last.repeat;
        return;
      }
    }
    entries_.push_back(TraceEntry{kind, port, value, 0, 1});
  }

  void record_wait(uint32_t microseconds) {
    if (!entries_.empty()) {
      TraceEntry& last = entries_.back();
      if (last.kind == Access::Wait && last.microseconds == microseconds) {
        ++last.repeat;
        return;
      }
    }
    entries_.push_back(TraceEntry{Access::Wait, 0, 0, microseconds, 1});
  }

  const std::vector<TraceEntry>& entries() const { return entries_; }
  void clear() { entries_.clear(); }

  // One line per access, as "out 0x1F3 0xAA", "in 0x1F7 0x50", "wait 819".
  static std::string line(const TraceEntry& entry);
  // Every access one by one, each as its line; at most `limit` lines.
  std::vector<std::string> lines(uint64_t limit = 1000000) const;

 private:
  std::vector<TraceEntry> entries_;
};

}  // namespace sim
