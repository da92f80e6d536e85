// Unpacks one of the program's pictures into a buffer of the program.
#pragma once

#include <stdint.h>

// Returns the 4000 unpacked bytes in the order they were packed: the
// characters of every cell, then the attributes of every cell. They stay
// until the next call, whose kept bytes (copies at distance 0) are these.
const uint8_t* unpack_picture(const uint8_t* packed);
