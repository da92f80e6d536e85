#include "platform/standard_input.h"

#include "platform/platform.h"
#include "platform/standard_output.h"

// Only a file and the NUL device have an end. For a character device DOS's
// input status tells whether a byte waits now, not whether one will come:
// the console, or a serial line, that has none yet is not at its end.
bool console_input_ended() {
  const uint16_t device = handle0_device_information();
  if ((device & kDeviceIsCharacterDevice) != 0) {
    return (device & kDeviceIsNul) != 0;
  }
  return !handle0_input_ready();
}
