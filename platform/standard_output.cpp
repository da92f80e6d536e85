#include "platform/standard_output.h"

namespace {

char buffer[kStandardOutputBufferSize];
uint16_t buffered = 0;
bool to_character_device = true;

void put_raw(char character) {
  if (buffered == kStandardOutputBufferSize) {
    standard_output_flush();
  }
  buffer[buffered++] = character;
}

}  // namespace

void standard_output_start(bool is_character_device) {
  to_character_device = is_character_device;
  buffered = 0;
}

void standard_output_put(char character) {
  if (character == '\n') {
    put_raw('\r');
  }
  put_raw(character);
}

void standard_output_end_of_print() {
  if (to_character_device) {
    standard_output_flush();
  }
}

void standard_output_flush() {
  if (buffered != 0) {
    handle1_write(buffer, buffered);
    buffered = 0;
  }
}
