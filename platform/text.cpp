#include "platform/platform.h"

uint16_t text_length(const char* text) {
  uint16_t length = 0;
  while (text[length] != 0) {
    ++length;
  }
  return length;
}

void text_copy(char* destination, const char* source) {
  while ((*destination++ = *source++) != 0) {
  }
}
