#pragma once

#include <stdint.h>

// 1 when the sector number register at port_base gives back 0xAA and then
// 0x55, 0 when the controller is missing.
uint16_t probe_controller();
