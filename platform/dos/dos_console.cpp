// Standard input and output through DOS handles 0 and 1, and the program's end.
#include "platform/dos/dos_start.h"
#include "platform/dos_calls.h"
#include "platform/dos/interrupt_call.h"
#include "platform/platform.h"
#include "platform/standard_output.h"

namespace {

constexpr uint8_t kReadKeyNoEcho = 0x07;
constexpr uint8_t kWriteHandle = 0x40;
constexpr uint8_t kDeviceInformation = 0x44;
constexpr uint8_t kGetInformation = 0x00;
constexpr uint16_t kStandardOutput = 1;

}  // namespace

uint16_t handle1_device_information() {
  Registers& r = interrupt_registers;
  r.ax = register_pair(kDeviceInformation, kGetInformation);
  r.bx = kStandardOutput;
  // A DOS that refuses the call leaves DX as it was: then the output stays
  // unbuffered and as on the console, with nothing held back or added.
  r.dx = kDeviceConsole;
  call_dos_services();
  return r.dx;
}

void handle1_write(const char* bytes, uint16_t count) {
  Registers& r = interrupt_registers;
  r.ax = register_pair(kWriteHandle);
  r.bx = kStandardOutput;
  r.cx = count;
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(bytes));
  call_dos_services();
}

// Reads standard input, so a redirected file feeds the keys too; at its end
// DOS gives 0 at once.
uint8_t console_read_key() {
  Registers& r = interrupt_registers;
  r.ax = register_pair(kReadKeyNoEcho);
  call_dos_services();
  return low_byte(r.ax);
}

void program_exit(uint8_t status) {
  standard_output_close();
  Registers& r = interrupt_registers;
  r.ax = register_pair(kDosExit, status);
  call_dos_services();
  __builtin_unreachable();
}
