// console_print for every target: formats into standard output.
#include <stdarg.h>

#include "platform/platform.h"
#include "platform/standard_output.h"

namespace {

void put_text(const char* text) {
  while (*text != 0) {
    standard_output_put(*text++);
  }
}

void put_unsigned(uint16_t magnitude, uint8_t radix = 10) {
  char digits[kNumberTextSize];
  text_from_number_in(digits, magnitude, radix);
  put_text(digits);
}

// "%d" takes a 16-bit signed value; -32768 has no positive twin, so the
// digits come from the unsigned magnitude.
void put_decimal(int16_t value) {
  uint16_t magnitude = static_cast<uint16_t>(value);
  if (value < 0) {
    standard_output_put('-');
    magnitude = static_cast<uint16_t>(0U - magnitude);
  }
  put_unsigned(magnitude);
}

}  // namespace

void console_print(const char* format, ...) {
  va_list values;
  va_start(values, format);
  for (const char* at = format; *at != 0; ++at) {
    if (*at != '%') {
      standard_output_put(*at);
      continue;
    }
    const char conversion = at[1];
    if (conversion == 'd') {
      put_decimal(static_cast<int16_t>(va_arg(values, int)));
      ++at;
    } else if (conversion == 'u' || conversion == 'x') {
      put_unsigned(static_cast<uint16_t>(va_arg(values, unsigned)), conversion == 'u' ? 10 : 16);
      ++at;
    } else if (conversion == 's') {
      const char* text = va_arg(values, const char*);
      put_text(text != nullptr ? text : "");
      ++at;
    } else if (conversion == '%') {
      standard_output_put('%');
      ++at;
    } else {
      // Not a conversion this program uses: the '%' stands as typed.
      standard_output_put('%');
    }
  }
  va_end(values);
  standard_output_end_of_print();
}
