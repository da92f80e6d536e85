// The packing format of the program's two pictures.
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
// packer is pack_bytes.h, the decoder unpack_bytes.cpp. The DOS build packs
// the program itself, pictures and all, in another format that takes fewer
// bytes (program_codes.h).
#pragma once

#include <stdint.h>

constexpr uint8_t kLiteralCode = 0x00;
constexpr uint8_t kRunCode = 0x40;
constexpr uint8_t kNearCopyCode = 0x80;
constexpr uint8_t kFarCopyCode = 0xC0;
constexpr uint8_t kPieceCountMask = 0x3F;

constexpr uint8_t kLongestLiteral = kPieceCountMask + 1;
constexpr uint8_t kShortestCopy = 2;
constexpr uint8_t kLongestCopy = kPieceCountMask + kShortestCopy;
constexpr uint16_t kFarthestNearCopy = 0xFF;
