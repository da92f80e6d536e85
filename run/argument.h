#pragma once

#include <stdint.h>

// Reads one argument (at most 7 characters): a place, exactly p, P, s or S
// then 1 or 2, and a cylinder that fits in 16 bits. Sets port_base and
// drive_select from the place and gives the cylinder, 0 meaning invalid; an
// invalid argument leaves the selection as it was.
int16_t parse_argument(const char* argument);
