#include "platform/dos/register_block.h"

// Kept out of line: one copy of the clear serves every call.
[[gnu::noinline]] Registers& fresh_registers() {
  interrupt_registers = Registers{};
  return interrupt_registers;
}
