// The decoder of the program's packed format (program_codes.h), as the
// unpacker at the head of VELDOR.COM reads it, for the build's tests and its
// own check of what it packed (tools/build/pack_program.cpp).
#pragma once

#include <stddef.h>
#include <stdint.h>

// Unpacks the `packed_size` bytes at `packed` into the `size` bytes at `to`.
// It stays inside both, whatever the packed bytes: past their end it reads
// zeros, a copy from before `to` makes zeros, and a piece that runs on past
// `size` stops there. A number longer than a 16-bit register holds is not in
// the format: the decoder stops, and the bytes not yet unpacked are zeros.
// Gives whether the pieces were all in the format and inside the packed bytes.
bool unpack_program_bytes(const uint8_t* packed, size_t packed_size, uint8_t* to, size_t size);
