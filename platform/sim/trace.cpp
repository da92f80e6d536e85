#include "platform/sim/trace.h"

#include <cstdio>

namespace sim {

std::string Trace::line(const TraceEntry& entry) {
  char text[40];
  switch (entry.kind) {
    case Access::In:
      std::snprintf(text, sizeof text, "in 0x%03X 0x%02X", entry.port, entry.value);
      break;
    case Access::Out:
      std::snprintf(text, sizeof text, "out 0x%03X 0x%02X", entry.port, entry.value);
      break;
    case Access::InWord:
      std::snprintf(text, sizeof text, "inw 0x%03X 0x%04X", entry.port, entry.value);
      break;
    case Access::Wait:
      std::snprintf(text, sizeof text, "wait %u", entry.microseconds);
      break;
    case Access::Interrupt:
      std::snprintf(text, sizeof text, "int 0x%02X ax 0x%04X bx 0x%04X", entry.interrupt,
                    entry.ax, entry.bx);
      break;
  }
  return text;
}

void Trace::record(const TraceEntry& entry) {
  if (open_.repeat != 0) {
    closed_.push_back(open_);
  }
  open_ = entry;
}

std::vector<TraceEntry> Trace::entries() const {
  std::vector<TraceEntry> all = closed_;
  if (open_.repeat != 0) {
    all.push_back(open_);
  }
  return all;
}

void Trace::clear() {
  closed_.clear();
  open_.repeat = 0;
}

namespace {

bool is_read(Access kind) { return kind == Access::In || kind == Access::InWord; }

}  // namespace

uint64_t Trace::reads_of(uint16_t port) const {
  uint64_t reads = open_.repeat != 0 && is_read(open_.kind) && open_.port == port
                       ? open_.repeat
                       : 0;
  for (const TraceEntry& entry : closed_) {
    if (is_read(entry.kind) && entry.port == port) {
      reads += entry.repeat;
    }
  }
  return reads;
}

uint64_t Trace::port_accesses() const {
  uint64_t accesses = 0;
  for (const TraceEntry& entry : entries()) {
    if (entry.kind == Access::In || entry.kind == Access::Out) {
      accesses += entry.repeat;
    }
  }
  return accesses;
}

std::vector<std::string> Trace::lines(uint64_t limit) const {
  std::vector<std::string> result;
  for (const TraceEntry& entry : entries()) {
    const std::string text = line(entry);
    for (uint64_t copy = 0; copy < entry.repeat; ++copy) {
      if (result.size() >= limit) {
        return result;
      }
      result.push_back(text);
    }
  }
  return result;
}

}  // namespace sim
