// Standard input and output through DOS handles 0, 1 and 2, and the
// program's end.
#include "platform/dos/dos_start.h"
#include "platform/dos/register_block.h"
#include "platform/dos_calls.h"
#include "platform/platform.h"
#include "platform/standard_input.h"
#include "platform/standard_output.h"

namespace {

constexpr uint8_t kReadKeyNoEcho = 0x07;
constexpr uint8_t kWriteHandle = 0x40;
constexpr uint8_t kDeviceInformation = 0x44;
constexpr uint8_t kGetInformation = 0x00;
constexpr uint8_t kGetInputStatus = 0x06;
constexpr uint8_t kInputReady = 0xFF;
constexpr uint16_t kStandardInput = 0;
constexpr uint16_t kStandardOutput = 1;
constexpr uint16_t kStandardError = 2;

// A DOS that refuses the call sets the carry: the handle then counts as the
// console, with nothing held back, added or ended.
uint16_t device_information(uint16_t handle) {
  Registers& r = fresh_registers();
  r.ax = register_pair(kDeviceInformation, kGetInformation);
  r.bx = handle;
  call_dos_services();
  return r.carry ? kDeviceConsole : r.dx;
}

// DOS gives the bytes it wrote in AX: fewer than asked on a full disk, with
// the carry clear; the carry set when it refused the write.
bool write_handle(uint16_t handle, const char* bytes, uint16_t count) {
  Registers& r = fresh_registers();
  r.ax = register_pair(kWriteHandle);
  r.bx = handle;
  r.cx = count;
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(bytes));
  call_dos_services();
  return !r.carry && r.ax == count;
}

}  // namespace

uint16_t handle0_device_information() { return device_information(kStandardInput); }
uint16_t handle1_device_information() { return device_information(kStandardOutput); }

bool handle0_input_ready() {
  Registers& r = fresh_registers();
  r.ax = register_pair(kDeviceInformation, kGetInputStatus);
  r.bx = kStandardInput;
  call_dos_services();
  return r.carry || low_byte(r.ax) == kInputReady;
}

bool handle1_write(const char* bytes, uint16_t count) {
  return write_handle(kStandardOutput, bytes, count);
}

void handle2_write(const char* bytes, uint16_t count) {
  write_handle(kStandardError, bytes, count);
}

// Reads standard input, so a redirected file feeds the keys too; at its end
// DOS gives 0 at once (console_input_ended tells it first).
uint8_t console_read_key() {
  Registers& r = fresh_registers();
  r.ax = register_pair(kReadKeyNoEcho);
  call_dos_services();
  return low_byte(r.ax);
}

void program_exit(uint8_t status) {
  standard_output_close();
  Registers& r = fresh_registers();
  r.ax = register_pair(kDosExit, status);
  call_dos_services();
  __builtin_unreachable();
}
