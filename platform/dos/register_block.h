// The register block made ready for one interrupt call.
#pragma once

#include "platform/dos/interrupt_call.h"

// Clears the whole block and gives it: each call then sets only the
// registers its function reads, and nothing an earlier call left behind
// (a carry, a pointer in SI) reaches it. Linux's real-mode setup code does
// the same for its BIOS calls.
Registers& fresh_registers();
