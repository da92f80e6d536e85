// The waits that take time rather than status reads: pauses of the BIOS.
#pragma once

#include <stdint.h>

// `pauses` BIOS pauses of 819 microseconds each.
void bios_wait(int16_t pauses);
