// The program's packed format: what the build's packer makes, the decoder
// gives back, byte for byte, whatever the bytes; and packed bytes cut short
// or damaged keep the decoder inside the packed bytes and the image (the
// sanitizers of the test build would stop it) and are told apart.
#include <gtest/gtest.h>
#include <stdint.h>

#include <random>
#include <vector>

#include "packing/unpack_program_bytes.h"
#include "tools/build/program_packer.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes random_bytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  Bytes bytes(size);
  for (uint8_t& byte : bytes) {
    byte = static_cast<uint8_t>(generator());
  }
  return bytes;
}

// Runs of one byte and stray bytes between, as a program's code and tables.
Bytes program_like(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  Bytes bytes;
  while (bytes.size() < size) {
    bytes.insert(bytes.end(), 1 + generator() % 8, static_cast<uint8_t>(generator()));
    for (unsigned stray = generator() % 5; stray > 0; --stray) {
      bytes.push_back(static_cast<uint8_t>(generator() % 16));
    }
  }
  bytes.resize(size);
  return bytes;
}

// `block` again at `distance` after its start, random bytes between.
Bytes repeated_at(size_t distance, const Bytes& block) {
  Bytes bytes = random_bytes(distance + block.size(), static_cast<unsigned>(distance));
  std::copy(block.begin(), block.end(), bytes.begin());
  std::copy(block.begin(), block.end(), bytes.begin() + static_cast<std::ptrdiff_t>(distance));
  return bytes;
}

Bytes unpacked(const Bytes& packed, size_t size, bool& sound) {
  Bytes image(size, 0xEE);
  sound = unpack_program_bytes(packed.data(), packed.size(), image.data(), image.size());
  return image;
}

struct RoundTrip {
  const char* name;
  Bytes bytes;
  size_t most_packed;  // the packed size may not be larger
};

TEST(ProgramPacking, WhatThePackerMakesUnpacksToTheSameBytes) {
  const Bytes block = random_bytes(64, 7);
  const RoundTrip cases[] = {
      {"one byte", {0x5A}, 2},
      {"two bytes", {0x00, 0xFF}, 3},
      {"a run of one byte: a literal and one copy", Bytes(1000, 0), 5},
      {"a run longer than the longest copy", Bytes(20000, 0xF6), 24},
      {"two bytes over and over", [] {
         Bytes bytes;
         for (int i = 0; i < 500; ++i) bytes.insert(bytes.end(), {0xCD, 0x21});
         return bytes;
       }(), 8},
      {"a repeat at the nearest distance of a two-byte high part", repeated_at(257, block), 257 * 9 / 8 + 1 + 10},
      {"a repeat at the farthest distance", repeated_at(0x10000, block), 0x10000 * 9 / 8 + 1 + 10},
      {"a repeat a byte too far for a copy", repeated_at(0x10001, block), (0x10001 + 64) * 9 / 8 + 1},
      {"incompressible bytes", random_bytes(5000, 3), 5000 * 9 / 8 + 1},
      {"bytes as a program's", program_like(0xF000, 11), 0xF000},
  };
  for (const RoundTrip& test : cases) {
    SCOPED_TRACE(test.name);
    const Bytes packed = pack_program_bytes(test.bytes);
    bool sound = false;
    EXPECT_EQ(unpacked(packed, test.bytes.size(), sound), test.bytes);
    EXPECT_TRUE(sound);
    EXPECT_LE(packed.size(), test.most_packed);
  }
}

TEST(ProgramPacking, NothingPacksToNothing) {
  EXPECT_TRUE(pack_program_bytes({}).empty());
  bool sound = false;
  EXPECT_TRUE(unpacked({}, 0, sound).empty());
  EXPECT_TRUE(sound);
}

TEST(ProgramPacking, CutPackedBytesStayInsideAndAreNotSound) {
  const Bytes image = program_like(3000, 5);
  const Bytes packed = pack_program_bytes(image);
  for (size_t length = 0; length < packed.size(); ++length) {
    SCOPED_TRACE(length);
    bool sound = true;
    const Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_NE(unpacked(cut, image.size(), sound), image);
    EXPECT_FALSE(sound);
  }
}

TEST(ProgramPacking, DamagedPackedBytesStayInside) {
  const Bytes image = program_like(3000, 9);
  const Bytes packed = pack_program_bytes(image);
  std::mt19937 generator(1);
  for (int damage = 0; damage < 300; ++damage) {
    Bytes damaged = packed;
    damaged[generator() % damaged.size()] ^= static_cast<uint8_t>(1 + generator() % 255);
    bool sound = true;
    unpacked(damaged, image.size(), sound);
  }
}

struct HandPacked {
  const char* name;
  Bytes packed;
  Bytes image;
  bool sound;
};

// Bit bytes written out, the bits of each piece between bars.
// 74h 80h: |0 1| literals, one; |1 1 . 0 1 0 0 1| a new copy, high number 1,
// count's number 6. 72h: |0 1| |1 1 . 0 0 1| a copy of 3 from 6 back.
// 1Eh 98h: |0 0 0 1| two literals; |1 1 . 1| a copy of two from 2 back;
// |0 1| a literal; |0 0 1 1| three bytes from the last distance. 00h...:
// |0 0 0 ...| literals, their number's bits after the first bit byte.
TEST(ProgramPacking, TheDecoderReadsThePiecesAsTheUnpackerDoes) {
  const HandPacked cases[] = {
      {"a copy that runs on past the image stops at its end", {0x74, 0x07, 0x00, 0x80}, {7, 7, 7}, true},
      {"a copy from before the image makes zeros", {0x72, 0x05, 0x05}, {5, 0, 0, 0}, false},
      {"a copy from the last distance after literals", {0x1E, 0x01, 0x02, 0x01, 0x98, 0x09},
       {1, 2, 1, 2, 9, 2, 9, 2}, true},
      {"zero bits past the end: a number that never ends", {0x40}, {0, 0, 0}, false},
      {"a number of sixteen bits", {0x00, 0x00, 0x00, 0x01, 0x07, 0x07, 0x07}, {7, 7, 7}, true},
      {"a number of seventeen bits is too long", {0x00, 0x00, 0x00, 0x00, 0x40, 0x07, 0x07, 0x07},
       {0, 0, 0}, false},
  };
  for (const HandPacked& test : cases) {
    SCOPED_TRACE(test.name);
    bool sound = !test.sound;
    EXPECT_EQ(unpacked(test.packed, test.image.size(), sound), test.image);
    EXPECT_EQ(sound, test.sound);
  }
}

}  // namespace
