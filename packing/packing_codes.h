// The packing format of the program's two pictures and of VELDOR.COM itself.
// A picture is packed as its 2000 characters followed by its 2000
// attributes (screens/picture_packer.h): the frame and the blank areas then
// give long runs of one byte, and each row repeats much of the row above.
// The packed bytes are a list of pieces, each one code byte (its top two
// bits the kind, its low six bits a count) and what that kind needs:
//
//   literal    the next count + 1 bytes as they are
//   run        the byte before, count + 2 times
//   near copy  count + 2 bytes from the distance in the next byte (1-255);
//              at distance 0 the bytes stay as they are, which is how a
//              picture drawn over another keeps that one's bytes
//   far copy   count + 2 bytes from the distance in the next two bytes, low
//              byte first
//
// A copy repeats bytes already unpacked, one after another, starting the
// distance back, so that a copy may run into the bytes it makes. The pieces
// end when the reader has its number of bytes: 4000 for a picture. The
// packer is pack_bytes.h, the decoder unpack_bytes.cpp; the DOS build packs
// the program in the same pieces (release/pack_program.cpp), and the file's
// first code unpacks them (platform/dos/unpack_program.S).
#pragma once

// Macros, so that the unpacker at the head of VELDOR.COM (an assembler
// source) takes the same codes as the C++ packer and decoder.
#define PACKING_LITERAL_CODE 0x00
#define PACKING_RUN_CODE 0x40
#define PACKING_NEAR_COPY_CODE 0x80
#define PACKING_FAR_COPY_CODE 0xC0
#define PACKING_PIECE_COUNT_MASK 0x3F

#ifndef __ASSEMBLER__
#include <stdint.h>

constexpr uint8_t kLiteralCode = PACKING_LITERAL_CODE;
constexpr uint8_t kRunCode = PACKING_RUN_CODE;
constexpr uint8_t kNearCopyCode = PACKING_NEAR_COPY_CODE;
constexpr uint8_t kFarCopyCode = PACKING_FAR_COPY_CODE;
constexpr uint8_t kPieceCountMask = PACKING_PIECE_COUNT_MASK;

constexpr uint8_t kLongestLiteral = kPieceCountMask + 1;
constexpr uint8_t kShortestCopy = 2;
constexpr uint8_t kLongestCopy = kPieceCountMask + kShortestCopy;
constexpr uint16_t kFarthestNearCopy = 0xFF;
#endif
