#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command_tail.h"

namespace {

std::vector<std::string> split(const std::string& tail) {
  static char path[] = "VELDOR.COM";
  ArgumentVector vector;
  split_command_tail(tail.data(), static_cast<uint8_t>(tail.size()), path, &vector);
  EXPECT_EQ(vector.entries[0], path);
  EXPECT_EQ(vector.entries[vector.count], nullptr);
  return std::vector<std::string>(vector.entries + 1, vector.entries + vector.count);
}

using Words = std::vector<std::string>;

TEST(CommandTail, SplitsAtBlanksOutsideQuotes) {
  EXPECT_EQ(split(" p11024   s2969\r"), (Words{"p11024", "s2969"}));
  EXPECT_EQ(split("\tp1\t \ts2\t"), (Words{"p1", "s2"}));
  EXPECT_EQ(split(""), Words{});
  EXPECT_EQ(split("   \r"), Words{});
}

TEST(CommandTail, QuotesKeepBlanksAndBreakWords) {
  EXPECT_EQ(split("\"p1 1024\""), Words{"p1 1024"});
  EXPECT_EQ(split("a\"\"b"), (Words{"a", "b"}));
  EXPECT_EQ(split("ab\"c d\"ef"), (Words{"ab", "c d", "ef"}));
  EXPECT_EQ(split("\"open to the end"), Words{"open to the end"});
}

TEST(CommandTail, BackslashBeforeQuoteIsALiteralQuote) {
  EXPECT_EQ(split("a\\\"b"), Words{"a\"b"});
  EXPECT_EQ(split("\"x \\\" y\""), Words{"x \" y"});
  EXPECT_EQ(split("a\\b"), Words{"a\\b"});
  EXPECT_EQ(split("a\\"), Words{"a\\"});
  EXPECT_EQ(split("a\\\""), Words{"a\""}) << "the quote is the tail's last character";
  // A quote past the 127 characters does not count.
  const std::string blank_backslash = std::string(125, 'x') + " \\";
  EXPECT_EQ(split(blank_backslash + "\""), (Words{std::string(125, 'x'), "\\"}));
}

TEST(CommandTail, CarriageReturnEndsTheTail) {
  EXPECT_EQ(split("p1615\rs2969"), Words{"p1615"});
}

TEST(CommandTail, ANulIsACharacterOfItsWord) {
  // Kept as 0FFh: a zero would end the word's text early.
  const std::string nul(1, '\0');
  const std::string stand_in = "\xFF";
  EXPECT_EQ(split("p11024" + nul + "s21024"), Words{"p11024" + stand_in + "s21024"});
  EXPECT_EQ(split(nul + " p1" + nul), (Words{stand_in, "p1" + stand_in}));
  EXPECT_EQ(split("\"a" + nul + "b\" " + nul + nul), (Words{"a" + stand_in + "b", stand_in + stand_in}));
  EXPECT_EQ(split("p1615" + nul + "\rs2969"), Words{"p1615" + stand_in}) << "CR still ends the tail";
}

TEST(CommandTail, LooksAtNoMoreThan127Characters) {
  const std::string tail = std::string(126, 'x') + " yz";
  EXPECT_EQ(split(tail), (Words{std::string(126, 'x')}));
}

TEST(CommandTail, HoldsTheMostArgumentsATailCanMake) {
  std::string tail;
  while (tail.size() < kCommandTailMax) tail += "a ";
  tail.resize(kCommandTailMax);
  EXPECT_EQ(split(tail).size(), 64U);
  std::string quoted = "a";
  while (quoted.size() + 2 <= kCommandTailMax) quoted += "\"a";
  EXPECT_EQ(split(quoted).size(), 64U);
}

}  // namespace
