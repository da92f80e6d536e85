// Reading the simulated screen in tests.
#pragma once

#include <gtest/gtest.h>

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

// Every cell of the console window blank in `attribute`.
inline ::testing::AssertionResult window_is_blank(const sim::Screen& screen, uint8_t attribute) {
  for (int row = 1; row <= sim::kWindowRows; ++row) {
    for (int column = 1; column <= sim::kColumns; ++column) {
      if (screen.character(column, row) != ' ' || screen.attribute(column, row) != attribute) {
        return ::testing::AssertionFailure()
               << "cell (" << column << ", " << row << ") holds "
               << int{screen.character(column, row)} << " in " << int{screen.attribute(column, row)};
      }
    }
  }
  return ::testing::AssertionSuccess();
}
