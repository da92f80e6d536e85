// Standard input on DOS handle 0, where the program's keys come from. A
// redirected input ("< KEYS.TXT", "< NUL") comes to an end, after which DOS
// gives 0 at once for every key asked for; the console never does.
#pragma once

#include <stdint.h>

// A bit of DOS's device information word (INT 21h AX=4400h, in DX), beside
// those of standard_output.h: the NUL device, which never gives a byte.
constexpr uint16_t kDeviceIsNul = 0x04;

// Provided by each target: DOS's device information word for handle 0, or
// that of the console when DOS does not answer.
uint16_t handle0_device_information();
// Provided by each target: whether a file on handle 0 still holds a byte
// (INT 21h AX=4406h gives AL=FFh; at the file's end 00h).
bool handle0_input_ready();
