// The cursor shape of display page 0 through the BIOS.
#include "platform/dos/register_block.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kSetCursorShape = 0x01;
constexpr uint8_t kGetCursor = 0x03;
constexpr uint8_t kPage0 = 0;

}  // namespace

void bios_get_cursor_shape(uint8_t* start_line, uint8_t* end_line) {
  Registers& r = fresh_registers();
  r.ax = register_pair(kGetCursor);
  r.bx = register_pair(kPage0);
  call_video_services();
  *start_line = high_byte(r.cx);
  *end_line = low_byte(r.cx);
}

void bios_set_cursor_shape(uint8_t start_line, uint8_t end_line) {
  Registers& r = fresh_registers();
  r.ax = register_pair(kSetCursorShape);
  r.cx = register_pair(start_line, end_line);
  call_video_services();
}
