#include "platform/text.h"

void text_copy(char* destination, const char* source) {
  while ((*destination++ = *source++) != 0) {
  }
}

void text_from_number(char* text, uint16_t value) {
  char digits[kNumberTextSize - 1];
  uint8_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10U);
    value = static_cast<uint16_t>(value / 10U);
  } while (value != 0);
  while (count != 0) {
    *text++ = digits[--count];
  }
  *text = 0;
}
