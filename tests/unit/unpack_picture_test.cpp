// The unpacker read piece by piece, at the edges of each kind's code range
// and at the limits of counts and distances: packed streams written by hand,
// since the packer never writes some of them (a copy of two bytes saves
// nothing), yet they are part of the format the unpacker promises to read.
#include <gtest/gtest.h>
#include <stdint.h>

#include <vector>

#include "run/unpack_picture.h"
#include "screens/screen_images.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes that differ from their neighbours, so that a piece read as another
// kind or with another count shows.
uint8_t filler(size_t at) { return static_cast<uint8_t>(at * 7 + 3); }

// Literal pieces of `count` filler bytes, starting with filler(first).
void append_literal(Bytes& packed, Bytes& unpacked, size_t count) {
  while (count > 0) {
    const size_t piece = count < 64 ? count : 64;
    packed.push_back(static_cast<uint8_t>(piece - 1));
    for (size_t i = 0; i < piece; ++i) {
      const uint8_t byte = filler(unpacked.size());
      packed.push_back(byte);
      unpacked.push_back(byte);
    }
    count -= piece;
  }
}

struct PieceCase {
  const char* name;
  size_t literal_before;  // filler bytes packed literally before the piece
  Bytes piece;            // the piece under test
  size_t distance;        // what it should add: `count` bytes from this far
  size_t count;           // back, one after another (a run is from 1 back)
};

// Literal pieces of 64 bytes (the last literal code) and of fewer, down to
// one byte (the first), come with every case: before the piece and after it,
// up to the end of the picture.
TEST(UnpackPicture, ReadsEachKindOfPieceAtItsLimits) {
  const PieceCase cases[] = {
      {"run of 2, the first run code", 1, {0x40}, 1, 2},
      {"run of 65, the last run code", 1, {0x7F}, 1, 65},
      {"near copy of 2, the first near code", 2, {0x80, 0x02}, 2, 2},
      {"near copy of 65 running into itself", 2, {0xBF, 0x02}, 2, 65},
      {"near copy from 255 back", 255, {0x81, 0xFF}, 255, 3},
      {"far copy of 2, the first far code", 2, {0xC0, 0x02, 0x00}, 2, 2},
      {"far copy of 65 from 256 back", 256, {0xFF, 0x00, 0x01}, 256, 65},
      {"far copy from 3998 back, the last two bytes", 3998, {0xC0, 0x9E, 0x0F}, 3998, 2},
  };
  for (const PieceCase& test : cases) {
    SCOPED_TRACE(test.name);
    Bytes packed;
    Bytes unpacked;
    append_literal(packed, unpacked, test.literal_before);
    packed.insert(packed.end(), test.piece.begin(), test.piece.end());
    for (size_t i = 0; i < test.count; ++i) {
      unpacked.push_back(unpacked[unpacked.size() - test.distance]);
    }
    ASSERT_LE(unpacked.size(), kScreenImageSize);
    append_literal(packed, unpacked, kScreenImageSize - unpacked.size());
    // A piece read as the wrong kind reads on past the stream: give it bytes.
    packed.resize(packed.size() + 8, 0x00);

    const uint8_t* result = unpack_picture(packed.data());
    for (size_t at = 0; at < kScreenImageSize; ++at) {
      ASSERT_EQ(result[at], unpacked[at]) << "first difference at byte " << at;
    }
  }
}

}  // namespace
