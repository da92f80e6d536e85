#pragma once

#include <stdint.h>

// Sets port_base and drive_select from the first two characters of one
// argument (at most 7 characters) and gives its cylinder, 0 meaning invalid.
int16_t parse_argument(const char* argument);
