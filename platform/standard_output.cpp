#include "platform/standard_output.h"

#include "platform/platform.h"

namespace {

char buffer[kStandardOutputBufferSize];
uint16_t buffered = 0;
uint16_t device = kDeviceConsole;  // DOS's device information word
bool line_open = false;  // text written since the last line break

void put_raw(char character) {
  if (buffered == kStandardOutputBufferSize) {
    standard_output_flush();
  }
  buffer[buffered++] = character;
}

}  // namespace

void standard_output_start(uint16_t device_information) {
  device = device_information;
  buffered = 0;
  line_open = false;
}

void standard_output_put(char character) {
  if (character == '\n') {
    put_raw('\r');
  }
  put_raw(character);
  line_open = character != '\n';
}

void standard_output_end_of_print() {
  if ((device & kDeviceIsCharacterDevice) != 0) {
    standard_output_flush();
  }
}

void standard_output_flush() {
  if (buffered != 0) {
    handle1_write(buffer, buffered);
    buffered = 0;
  }
}

bool console_new_log_line() {
  const bool to_log = (device & kDeviceConsole) != kDeviceConsole;
  if (to_log && line_open) {
    standard_output_put('\n');
  }
  return to_log;
}

void standard_output_close() {
  console_new_log_line();
  standard_output_flush();
}
