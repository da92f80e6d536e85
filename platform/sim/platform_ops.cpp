// The platform operations on the current simulated PC.
#include "platform/dos_calls.h"
#include "platform/platform.h"
#include "platform/sim/hot_path.h"
#include "platform/sim/pc.h"
#include "platform/standard_input.h"
#include "platform/standard_output.h"

namespace {

sim::Pc& pc() { return *sim::Pc::current(); }

}  // namespace

void console_goto(int16_t column, int16_t row) { pc().screen().goto_cell(column, row); }
void console_clear() { pc().screen().clear(); }
void console_clear_eol() { pc().screen().clear_to_end_of_line(); }
uint8_t console_read_key() { return pc().read_key(); }
uint8_t console_text_mode() { return pc().screen().mode(); }

void program_exit(uint8_t status) {
  standard_output_close();
  pc().exit_status = status;
  pc().unwind(sim::Unwind::ProgramExit);
}

void bios_get_cursor_shape(uint8_t* start_line, uint8_t* end_line) {
  *start_line = pc().screen().cursor_start();
  *end_line = pc().screen().cursor_end();
}

void bios_set_cursor_shape(uint8_t start_line, uint8_t end_line) {
  pc().screen().set_cursor_shape(start_line, end_line);
}

void bios_wait_us(uint32_t microseconds) { pc().bios_wait(microseconds); }
void bios_flush_keyboard() { pc().flush_keyboard(); }

VELDOR_SIM_HOT uint8_t port_in(uint16_t port) { return sim::Pc::current()->port_in(port); }
uint16_t port_in_word(uint16_t port) { return pc().port_in_word(port); }
void port_out(uint16_t port, uint8_t value) { pc().port_out(port, value); }

uint16_t dos_version() {
  return pc().call_interrupt(kDosInterrupt, {dos_function_ax(kDosGetVersion), 0}).ax;
}

uint16_t dos_true_version() {
  return pc().call_interrupt(kDosInterrupt, {kDosGetTrueVersion, 0}).bx;
}

void dos_disk_reset() { pc().call_interrupt(kDosInterrupt, {dos_function_ax(kDosDiskReset), 0}); }

uint16_t dos_multiplex(uint16_t ax, uint16_t bx) {
  return pc().call_interrupt(kMultiplexInterrupt, {ax, bx}).ax;
}

void memory_read(uint16_t segment, uint16_t offset, void* bytes, uint16_t count) {
  for (uint16_t at = 0; at < count; ++at) {
    static_cast<uint8_t*>(bytes)[at] = pc().memory_read(segment, static_cast<uint16_t>(offset + at));
  }
}

void video_write(uint16_t segment, uint16_t offset, uint8_t value) {
  pc().screen().store(segment, offset, value);
}

bool handle1_write(const char* bytes, uint16_t count) { return pc().write_handle1(bytes, count); }
void handle2_write(const char* bytes, uint16_t count) { pc().write_handle2(bytes, count); }
uint16_t handle0_device_information() { return pc().handle0_device_information(); }
bool handle0_input_ready() { return pc().handle0_input_ready(); }
