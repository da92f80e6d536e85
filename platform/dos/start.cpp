// The start-up in C++: builds the argument vector from the command tail,
// takes the console state and sets up standard output, then runs the program
// and ends with its exit status.
#include "platform/command_tail.h"
#include "platform/dos/dos_start.h"
#include "platform/platform.h"
#include "platform/standard_output.h"

// The command tail in the program segment prefix: its length at offset 0x80,
// its text from 0x81, closed by a carriage return. The linker script places
// these names.
extern "C" const uint8_t psp_command_tail_length;
extern "C" const char psp_command_tail[];

namespace {

// DOS gives the program's own path only after the environment; the program
// does not use it.
char program_path[] = "";
ArgumentVector argument_vector;

}  // namespace

extern "C" [[noreturn]] void dos_start() {
  split_command_tail(psp_command_tail, psp_command_tail_length, program_path,
                     &argument_vector);
  console_start();
  standard_output_start(handle1_device_information());
  const int status = veldor_main(argument_vector.count, argument_vector.entries);
  program_exit(static_cast<uint8_t>(status));
}
