// veldor-sim's messages broken between words for a terminal's width.
#include <gtest/gtest.h>

#include "host/word_wrap.h"

namespace {

TEST(WordWrap, BreaksOnlyWhereTheNextWordWouldRunPastTheWidth) {
  const struct {
    const char* name;
    const char* text;
    int width;
    const char* wrapped;
  } cases[] = {
      {"a line exactly as wide", "veldor-sim: unknown option --bogus", 34,
       "veldor-sim: unknown option --bogus"},
      {"a column narrower", "veldor-sim: unknown option --bogus", 33,
       "veldor-sim: unknown option|--bogus"},
      {"a word longer than the width stands alone", "a --machine-file b", 5,
       "a|--machine-file|b"},
      {"width 0, a size not known: as it is", "veldor-sim: unknown option --bogus", 0,
       "veldor-sim: unknown option --bogus"},
      {"a width below 0: as it is", "one two", -1, "one two"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wrap_words(c.text, c.width, "|"), c.wrapped) << c.name;
  }
}

}  // namespace
