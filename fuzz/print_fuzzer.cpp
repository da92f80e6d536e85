// parse_decimal on arbitrary text, and console_print with each format the
// program uses, given arbitrary argument text and numbers, onto the screen
// and into a redirected standard output.
#include <stddef.h>
#include <stdint.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_run.h"
#include "platform/platform.h"
#include "platform/standard_output.h"

namespace {

// The formats of the program's console_print calls that take a value.
enum class Takes { Nothing, Number, Text, Hex };
struct Format {
  const char* text;
  Takes takes;
};
const Format kFormats[] = {
    {"%d", Takes::Number},
    {"Seek ERROR! Drive %d NOT PARKED!", Takes::Number},
    {"invalid argument %s \n", Takes::Text},
    {"Controller not found!", Takes::Nothing},
    {"ALL DRIVES WERE NOT PARKED!!!", Takes::Nothing},
    {"Press any key to continue...", Takes::Nothing},
    {"p1 STANDBY refused: %xh", Takes::Hex},
};

// What standard output must carry: every "\n" as CR LF.
std::string as_written(const std::string& text) {
  std::string written;
  for (char character : text) {
    if (character == '\n') written += '\r';
    written += character;
  }
  return written;
}

// The printed form, built with the C++ library rather than the program's code.
std::string expected_output(const Format& format, int16_t number, const std::string& text) {
  std::string printed = format.text;
  const size_t at = printed.find('%');
  if (format.takes == Takes::Number) printed.replace(at, 2, std::to_string(number));
  if (format.takes == Takes::Text) printed.replace(at, 2, text);
  if (format.takes == Takes::Hex) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(static_cast<uint16_t>(number)));
    printed.replace(at, 2, hex);
  }
  return as_written(printed);
}

void print(const Format& format, int16_t number, const char* text) {
  switch (format.takes) {
    case Takes::Nothing: console_print(format.text); break;
    case Takes::Number: console_print(format.text, number); break;
    case Takes::Text: console_print(format.text, text); break;
    case Takes::Hex: console_print(format.text, number); break;
  }
}

// A '-' before digits negates what the digits alone give, modulo 2^32.
void check_parse_decimal(const std::string& text) {
  const std::vector<char> exact(text.c_str(), text.c_str() + text.size() + 1);
  const int32_t value = parse_decimal(exact.data());
  if (!text.empty() && text[0] >= '0' && text[0] <= '9') {
    const std::string negated_text = "-" + text;
    const int32_t negated = parse_decimal(negated_text.c_str());
    require(static_cast<uint32_t>(negated) == 0U - static_cast<uint32_t>(value),
            "'-' does not negate", text);
    require(parse_decimal(("  \t+" + text).c_str()) == value, "blanks and '+' change", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const Format& format = input.PickValueInArray(kFormats);
  const int16_t number = input.ConsumeIntegral<int16_t>();
  const bool redirected = input.ConsumeBool();
  const uint8_t prints = input.ConsumeIntegralInRange<uint8_t>(1, 12);
  std::string text = input.ConsumeRemainingBytesAsString();
  text = text.substr(0, text.find('\0'));

  check_parse_decimal(text);

  // The text sits in a buffer of its exact size, so a read past its zero
  // is caught.
  const std::vector<char> exact(text.c_str(), text.c_str() + text.size() + 1);
  sim::Pc pc;
  if (redirected) pc.redirect_output();
  load_program(pc);
  for (uint8_t print_index = 0; print_index < prints; ++print_index) {
    print(format, number, exact.data());
  }
  standard_output_flush();
  if (redirected) {
    std::string expected;
    for (uint8_t print_index = 0; print_index < prints; ++print_index) {
      expected += expected_output(format, number, text);
    }
    require(pc.redirected_text() == expected, "printed", pc.redirected_text());
  } else {
    const sim::Screen& screen = pc.screen();
    require(screen.cursor_column() >= 1 && screen.cursor_column() <= sim::kColumns &&
                screen.cursor_row() >= 1 && screen.cursor_row() <= sim::kWindowRows,
            "cursor left the window");
  }
  return 0;
}
