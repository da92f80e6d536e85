#pragma once

// Whether a controller answers at port_base: its sector number register
// gives back 0xAA and then 0x55.
bool probe_controller();
