// The text console over the BIOS video services: cursor placement and clears
// in the window that the BIOS describes at start-up.
#include "platform/dos/dos_start.h"
#include "platform/dos/register_block.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kSetCursorPosition = 0x02;
constexpr uint8_t kGetCursor = 0x03;
constexpr uint8_t kScrollUp = 0x06;  // AL = 0 blanks the whole window
constexpr uint8_t kReadCell = 0x08;
constexpr uint8_t kGetVideoMode = 0x0F;
constexpr uint8_t kPage0 = 0;
constexpr uint8_t kBlink = 0x80;
constexpr uint8_t kWindowRows = 25;

struct ConsoleState {
  uint8_t text_mode;
  uint8_t columns;
  uint8_t attribute;
};

ConsoleState console;

// Rows and columns from 0, as the BIOS counts them.
void set_cursor(uint8_t column, uint8_t row) {
  Registers& r = fresh_registers();
  r.ax = register_pair(kSetCursorPosition);
  r.bx = register_pair(kPage0);
  r.dx = register_pair(row, column);
  call_video_services();
}

void blank(uint8_t top_row, uint8_t left_column, uint8_t bottom_row) {
  Registers& r = fresh_registers();
  r.ax = register_pair(kScrollUp);
  r.bx = register_pair(console.attribute);
  r.cx = register_pair(top_row, left_column);
  r.dx = register_pair(bottom_row, static_cast<uint8_t>(console.columns - 1));
  call_video_services();
}

}  // namespace

void console_start() {
  Registers& r = fresh_registers();
  r.ax = register_pair(kGetVideoMode);
  call_video_services();
  console.text_mode = low_byte(r.ax);
  console.columns = high_byte(r.ax);
  Registers& cell = fresh_registers();
  cell.ax = register_pair(kReadCell);
  cell.bx = register_pair(kPage0);
  call_video_services();
  console.attribute = static_cast<uint8_t>(high_byte(cell.ax) & ~kBlink);
}

uint8_t console_text_mode() { return console.text_mode; }

void console_goto(int16_t column, int16_t row) {
  if (column < 1 || column > console.columns || row < 1 || row > kWindowRows) {
    return;
  }
  set_cursor(static_cast<uint8_t>(column - 1), static_cast<uint8_t>(row - 1));
}

void console_clear() {
  blank(0, 0, kWindowRows - 1);
  set_cursor(0, 0);
}

void console_clear_eol() {
  Registers& r = fresh_registers();
  r.ax = register_pair(kGetCursor);
  r.bx = register_pair(kPage0);
  call_video_services();
  const uint8_t row = high_byte(r.dx);
  blank(row, low_byte(r.dx), row);
}
