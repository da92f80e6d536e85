// The DOS command tail, 0 to 127 bytes of anything: its split into the
// argument vector, then a whole run with it on the default machine (every
// argument through parse_argument, each valid one parked).
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "fuzz_run.h"
#include "platform/command_tail.h"

namespace {

char program_path[] = "C:\\VELDOR.COM";

// The vector's entries lie within its text, one after the other, each closed
// by a zero inside it, and the list ends with a null entry.
void require_sound_vector(const ArgumentVector& vector) {
  require(vector.count >= 1 && vector.count <= kArgumentsMax + 1, "argument count",
          std::to_string(vector.count));
  require(vector.entries[0] == program_path, "entry 0 is not the program's path");
  require(vector.entries[vector.count] == nullptr, "no null entry after the last");
  const char* text_end = vector.text + sizeof vector.text;
  const char* after_previous = vector.text;
  for (int index = 1; index < vector.count; ++index) {
    const char* entry = vector.entries[index];
    require(entry >= after_previous && entry < text_end, "entry outside the text");
    const char* end = entry;
    while (end < text_end && *end != 0) ++end;
    // A zero byte in the tail is kept as a character of its argument, so no
    // entry reads as empty, and its own zero comes inside the text.
    require(end < text_end, "entry without its zero");
    require(end != entry, "an empty entry");
    after_previous = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kCommandTailMax) {
    return -1;  // DOS never gives more
  }
  const std::string tail(reinterpret_cast<const char*>(data), size);

  static ArgumentVector vector;
  split_command_tail(tail.data(), static_cast<uint8_t>(size), program_path, &vector);
  require_sound_vector(vector);

  const sim::MachineConfig machine = sim::default_machine();
  sim::Pc pc(machine);
  run_and_require_clean_ending(pc, machine, tail);
  return 0;
}
