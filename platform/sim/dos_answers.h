// What DOS and the multiplex interrupt answer under each system that DOS may
// run under (machine_config.h).
#pragma once

#include <stdint.h>

#include "platform/sim/machine_config.h"

namespace sim {

struct CallRegisters {
  uint16_t ax;
  uint16_t bx;
};

// The registers after INT `interrupt` with `in`; a call nobody answers leaves
// them as they were.
CallRegisters dos_answer(DosEnvironment environment, uint8_t interrupt, CallRegisters in);

}  // namespace sim
