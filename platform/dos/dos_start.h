// What the DOS start-up takes from the machine once, before the program's own
// code runs.
#pragma once

#include <stdint.h>

// Takes the text mode, the column count and the console text attribute from
// the BIOS.
void console_start();
// DOS's device information word for handle 1 (standard_output.h), or that
// of the console when DOS does not answer.
uint16_t handle1_device_information();
