#include "run/cursor.h"

#include "platform/platform.h"
#include "run/run_state.h"

namespace {

// Bit 5 of the start line switches the cursor off.
constexpr uint8_t kHiddenStartLine = 0x20;
constexpr uint8_t kHiddenEndLine = 0;
constexpr uint8_t kDefaultStartLine = 6;
constexpr uint8_t kDefaultEndLine = 9;

uint8_t saved_or(uint8_t saved, uint8_t fallback) {
  return static_cast<int8_t>(saved) > 0 ? saved : fallback;
}

}  // namespace

void hide_cursor() {
  bios_get_cursor_shape(&run_state.saved_cursor_start, &run_state.saved_cursor_end);
  bios_set_cursor_shape(kHiddenStartLine, kHiddenEndLine);
}

void restore_cursor() {
  bios_set_cursor_shape(saved_or(run_state.saved_cursor_start, kDefaultStartLine),
                        saved_or(run_state.saved_cursor_end, kDefaultEndLine));
}
