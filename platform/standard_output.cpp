#include "platform/standard_output.h"

#include "platform/platform.h"

namespace {

char buffer[kStandardOutputBufferSize];
uint16_t buffered = 0;
uint16_t device = kDeviceConsole;  // DOS's device information word
bool line_open = false;  // text written since the last line break
bool write_failed = false;  // DOS did not take all of a write

// Said on the console, through standard error, when the log is not whole.
constexpr char kWriteFailedNotice[] =
    "VELDOR could not write all its messages: the disk may be full.\r\n";

bool is_log() { return (device & kDeviceConsole) != kDeviceConsole; }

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
  write_failed = false;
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
    // Only a log can fill up; the console takes what it shows.
    if (!write_failed && !handle1_write(buffer, buffered) && is_log()) {
      write_failed = true;
    }
    buffered = 0;
  }
}

bool console_new_log_line() {
  const bool to_log = is_log();
  if (to_log && line_open) {
    standard_output_put('\n');
  }
  return to_log;
}

void standard_output_close() {
  console_new_log_line();
  standard_output_flush();
  if (write_failed) {
    handle2_write(kWriteFailedNotice, sizeof kWriteFailedNotice - 1);
    write_failed = false;
  }
}
