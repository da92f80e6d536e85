#include "platform/text.h"

void text_copy(char* destination, const char* source) {
  while ((*destination++ = *source++) != 0) {
  }
}

void text_from_number(char* text, uint16_t value) { text_from_number_in(text, value, 10); }

void text_from_number_in(char* text, uint16_t value, uint8_t radix) {
  char digits[kNumberTextSize - 1];
  uint8_t count = 0;
  do {
    digits[count++] = "0123456789ABCDEF"[value % radix];
    value = static_cast<uint16_t>(value / radix);
  } while (value != 0);
  while (count != 0) {
    *text++ = digits[--count];
  }
  *text = 0;
}
