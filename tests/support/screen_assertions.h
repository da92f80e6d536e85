// GoogleTest assertions about the simulated screen.
#pragma once

#include <gtest/gtest.h>

#include "support/screen_text.h"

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
