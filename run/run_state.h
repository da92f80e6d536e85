// The state of one run, alive from start-up to exit.
#pragma once

#include <stdint.h>

constexpr uint8_t kArgumentBufferSize = 8;  // 7 characters and a zero

struct RunState {
  int8_t key;  // the last key code read
  uint8_t blanked;  // 1 once SPACE has cleared the screen
  int16_t argument_index;
  char argument[kArgumentBufferSize];
  char number[kArgumentBufferSize];
  uint8_t saved_cursor_start;
  uint8_t saved_cursor_end;
};

constexpr RunState kRunStateAtLoad = {0, 0, 1, {}, {}, 0, 0};

extern RunState run_state;
