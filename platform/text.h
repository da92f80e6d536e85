// Ordinary string helpers: the DOS build has no C library. text_length is
// constexpr, so that the screen layouts measure their texts with it when the
// program is compiled.
#pragma once

#include <stdint.h>

constexpr uint16_t text_length(const char* text) {
  uint16_t length = 0;
  while (text[length] != 0) {
    ++length;
  }
  return length;
}

void text_copy(char* destination, const char* source);

// The decimal digits of `value` and a zero: at most 6 bytes.
constexpr uint8_t kNumberTextSize = 6;
void text_from_number(char* text, uint16_t value);
// The same in base `radix` (10 or 16), with capitals for the digits above 9.
void text_from_number_in(char* text, uint16_t value, uint8_t radix);
