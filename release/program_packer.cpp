#include "release/program_packer.h"

#include <stddef.h>
#include <stdint.h>

#include <algorithm>

#include "packing/program_codes.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kShortestCopy = 2;
// The longest copy the packer tries: long enough for every run a program
// holds, short enough that trying every length at every byte stays quick.
constexpr size_t kLongestCopy = 4096;
// The farthest a copy reaches: the largest distance a high number of at most
// 256 and a low byte give.
constexpr size_t kFarthestCopy = 0x10000;
// How many earlier places with the same two bytes are tried at each byte:
// all of them in any program, fewer only in bytes made to be slow.
constexpr size_t kPlacesTried = 8192;
constexpr size_t kLiteralBits = 1 + 8;

size_t number_bits(size_t value) {
  size_t bits = 1;
  while (value > 1) {
    bits += 2;
    value >>= 1;
  }
  return bits;
}

size_t copy_bits(size_t distance, size_t length) {
  return 1 + number_bits(((distance - 1) >> kProgramDistanceLowBits) + 1) +
         kProgramDistanceLowBits + number_bits(length - 1);
}

struct Piece {
  size_t length = 1;    // 1: a literal
  size_t distance = 0;
};

// The cheapest pieces from each byte to the end, worked out from the end:
// the cost from a byte on is that of its piece and of the cheapest rest
// after it. For each length a copy from the nearest place is the cheapest,
// so each place tried adds only the lengths it reaches beyond the nearer ones.
std::vector<Piece> cheapest_pieces(const Bytes& bytes) {
  const size_t size = bytes.size();
  std::vector<size_t> bits_from(size + 1, 0);
  std::vector<Piece> pieces(size);
  // The places of each pair of bytes, nearest first when walked from newest.
  std::vector<size_t> newest(0x10000, SIZE_MAX);
  std::vector<size_t> previous(size, SIZE_MAX);
  auto pair_at = [&](size_t at) { return bytes[at] << 8 | bytes[at + 1]; };
  for (size_t at = 0; at + 1 < size; ++at) {
    previous[at] = newest[pair_at(at)];
    newest[pair_at(at)] = at;
  }
  // `previous` chains each place to the one before it with the same pair;
  // walking from `at` back finds the nearer places first.
  for (size_t at = size; at-- > 0;) {
    bits_from[at] = kLiteralBits + bits_from[at + 1];
    pieces[at] = Piece{};
    if (at + kShortestCopy > size) {
      continue;
    }
    const size_t longest_possible = std::min(kLongestCopy, size - at);
    size_t longest = kShortestCopy - 1;
    size_t tried = 0;
    for (size_t from = previous[at]; from != SIZE_MAX && at - from <= kFarthestCopy &&
                                     tried < kPlacesTried && longest < longest_possible;
         from = previous[from], ++tried) {
      if (bytes[from + longest] != bytes[at + longest]) {
        continue;
      }
      size_t length = 0;
      while (length < longest_possible && bytes[from + length] == bytes[at + length]) {
        ++length;
      }
      for (size_t each = longest + 1; each <= length; ++each) {
        const size_t bits = copy_bits(at - from, each) + bits_from[at + each];
        if (bits < bits_from[at]) {
          bits_from[at] = bits;
          pieces[at] = Piece{each, at - from};
        }
      }
      longest = std::max(longest, length);
    }
  }
  return pieces;
}

// Weaves the whole bytes and the bits into one stream, as the decoder reads
// them: a bit byte takes its place when its first bit is written.
class PackedWriter {
 public:
  void byte(uint8_t value) { packed_.push_back(value); }

  void bit(bool value) {
    if (bits_left_ == 0) {
      bit_byte_ = packed_.size();
      packed_.push_back(0);
      bits_left_ = 8;
    }
    --bits_left_;
    packed_[bit_byte_] |= static_cast<uint8_t>(value << bits_left_);
  }

  void number(size_t value) {
    size_t top = 1;
    while (top * 2 <= value) {
      top *= 2;
    }
    for (top /= 2; top > 0; top /= 2) {
      bit(false);
      bit((value & top) != 0);
    }
    bit(true);
  }

  Bytes packed() const { return packed_; }

 private:
  Bytes packed_;
  size_t bit_byte_ = 0;
  uint8_t bits_left_ = 0;
};

}  // namespace

std::vector<uint8_t> pack_program_bytes(const std::vector<uint8_t>& bytes) {
  const std::vector<Piece> pieces = cheapest_pieces(bytes);
  PackedWriter out;
  for (size_t at = 0; at < bytes.size(); at += pieces[at].length) {
    const Piece& piece = pieces[at];
    if (piece.length == 1) {
      out.bit(false);
      out.byte(bytes[at]);
      continue;
    }
    const size_t distance = piece.distance - 1;
    out.bit(true);
    out.number((distance >> kProgramDistanceLowBits) + 1);
    out.byte(static_cast<uint8_t>(distance & 0xFF));
    out.number(piece.length - 1);
  }
  return out.packed();
}
