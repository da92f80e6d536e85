#include "platform/platform.h"

namespace {

bool is_white_space(char character) {
  return character == ' ' || (character >= '\t' && character <= '\r');
}

}  // namespace

// Leading white space, one optional sign, then digits up to the first other
// character. The value wraps modulo 2^32 with no overflow check; a caller
// that wants fewer bits keeps the low ones.
int32_t parse_decimal(const char* text) {
  while (is_white_space(*text)) {
    ++text;
  }
  bool negative = false;
  if (*text == '+' || *text == '-') {
    negative = *text == '-';
    ++text;
  }
  uint32_t value = 0;
  while (*text >= '0' && *text <= '9') {
    value = value * 10U + static_cast<uint32_t>(*text - '0');
    ++text;
  }
  if (negative) {
    value = 0U - value;
  }
  return static_cast<int32_t>(value);
}
