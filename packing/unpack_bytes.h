// The decoder of the pieces of packing_codes.h: the program's pictures
// (run/unpack_picture.cpp) unpack through it.
#pragma once

#include <stdint.h>

// Unpacks pieces into `size` bytes at `to`. A copy from distance 0 keeps the
// byte that `to` already holds there.
void unpack_bytes(const uint8_t* packed, uint8_t* to, uint16_t size);
