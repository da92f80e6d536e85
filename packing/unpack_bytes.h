// The decoder of the pieces of packing_codes.h: the program's pictures
// (run/unpack_picture.cpp) unpack through it.
#pragma once

#include <stdint.h>

// Unpacks pieces into `size` bytes at `to`. A copy from distance 0 keeps the
// byte that `to` already holds there.
// On DOS an 8086 routine reads the same format (platform/dos/natives.asm).
extern "C" void unpack_bytes(const uint8_t* packed, uint8_t* to, uint16_t size);
