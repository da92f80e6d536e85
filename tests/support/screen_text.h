// Reading the simulated screen in tests and in the fuzzers' checks (which
// have no GoogleTest: its assertion helpers are in screen_assertions.h).
#pragma once

#include <string>

#include "platform/sim/screen.h"

// The characters of `row` from `column`, `length` cells long.
inline std::string text_at(const sim::Screen& screen, int column, int row, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) {
    text.push_back(static_cast<char>(screen.character(c, row)));
  }
  return text;
}

// A whole row without the blanks at its end.
inline std::string row_text(const sim::Screen& screen, int row) {
  std::string text = text_at(screen, 1, row, sim::kColumns);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}
