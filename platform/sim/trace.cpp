#include "platform/sim/trace.h"

#include <cstdio>

namespace sim {

std::string Trace::line(const TraceEntry& entry) {
  char text[32];
  switch (entry.kind) {
    case Access::In:
      std::snprintf(text, sizeof text, "in 0x%03X 0x%02X", entry.port, entry.value);
      break;
    case Access::Out:
      std::snprintf(text, sizeof text, "out 0x%03X 0x%02X", entry.port, entry.value);
      break;
    case Access::Wait:
      std::snprintf(text, sizeof text, "wait %u", entry.microseconds);
      break;
  }
  return text;
}

std::vector<std::string> Trace::lines(uint64_t limit) const {
  std::vector<std::string> result;
  for (const TraceEntry& entry : entries_) {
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
