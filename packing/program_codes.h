// The packing format of VELDOR.COM's program (tools/build/pack_program.cpp packs
// it, platform/dos/unpack_program.S unpacks it when the program starts, and
// unpack_program_bytes.cpp reads it for the build's tests). The pictures keep
// their own byte pieces (packing_codes.h), which the program holds packed
// already: a picture is unpacked piece by piece while the program runs, the
// program once, by a decoder whose every byte counts.
//
// The packed bytes are two streams woven into one: whole bytes, and bits
// gathered eight to a byte, the first bit in the top place. A bit byte comes
// in the stream where the decoder first needs one of its bits, so that the
// decoder reads all of it in one pass, in order. Each piece starts with a
// bit, whose meaning depends on the piece before (the first piece is read as
// though a copy came before it):
//
//   after a copy     0  literals: a number N, then the next N whole bytes
//                    1  a new copy
//   after literals   0  a copy from the last copy's distance: a number N,
//                       N bytes (literals after literals would be one piece)
//                    1  a new copy
//   a new copy       a number H, the next whole byte L, a number N: N + 1
//                    bytes from the distance (H - 1) * 256 + L + 1, the last
//                    distance from then on
//
// A number (1 or more) is its bits after the leading 1, top first, each one
// after a 0 bit, and then a 1 bit: 1 is "1", 2 "0 0 1", 3 "0 1 1", 6
// "0 1 0 0 1". A copy repeats bytes already unpacked, one after another, so
// that it may run into the bytes it makes. The pieces end when the decoder
// has its number of bytes; the last bit byte is filled with zeros.
#pragma once

#include <stdint.h>

// A number has at most this many bits: the decoder keeps it in a 16-bit
// register.
constexpr uint8_t kLongestProgramNumber = 16;
// The bits of a copy's distance that come as its whole byte, below those of
// its high number.
constexpr uint8_t kProgramDistanceLowBits = 8;
