/*
 * Holds parse_decimal to a table: blanks and one sign may lead, reading stops at the first other
 * character, and values wrap at 32 bits, so 4294967297 gives 1.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

struct Case {
  const char* text;
  int32_t value;
};

TEST(ParseDecimal, FollowsTheRunTimeRules) {
  const Case cases[] = {
      {"  -12x", -12},      {"+7", 7},          {"- 5", 0},
      {"", 0},              {"65536", 65536},   {"4294967297", 1},
      {"\t\n\v\f\r 42", 42}, {"abc", 0},        {"0", 0},
      {"+-3", 0},           {"2147483648", INT32_MIN}, {"-0012", -12},
      {"1024 ", 1024},      {"12a34", 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_decimal(c.text), c.value) << '"' << c.text << '"';
  }
}

}  // namespace
