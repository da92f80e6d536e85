// The packer of the program's format (packing/program_codes.h), on the build
// machine: of all the ways to cut the bytes into pieces it takes one that
// needs the fewest bits.
#pragma once

#include <stdint.h>

#include <vector>

std::vector<uint8_t> pack_program_bytes(const std::vector<uint8_t>& bytes);
