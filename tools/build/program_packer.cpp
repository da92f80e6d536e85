#include "tools/build/program_packer.h"

#include <stddef.h>
#include <stdint.h>

#include <algorithm>

#include "packing/program_codes.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kShortestNewCopy = 2;
// The longest copy the packer tries: long enough for every run a program
// holds, short enough that trying every length at every byte stays quick.
constexpr size_t kLongestCopy = 4096;
// The longest literal piece weighed at every byte; a longer one is weighed
// only as all the rest of the bytes, which is enough for bytes that do not
// pack and matters nowhere else. A piece holds at most as many literals as the
// largest number (the decoder's 16-bit register).
constexpr size_t kLongestLiteralsWeighed = 1024;
constexpr size_t kMostLiterals = (size_t{1} << kLongestProgramNumber) - 1;
// The farthest a copy reaches: the largest distance a high number of at most
// 256 and a low byte give.
constexpr size_t kFarthestCopy = 0x10000;
// How many earlier places with the same two bytes are tried at each byte:
// all of them in any program, fewer only in bytes made to be slow.
constexpr size_t kPlacesTried = 8192;

size_t number_bits(size_t value) {
  size_t bits = 1;
  while (value > 1) {
    bits += 2;
    value >>= 1;
  }
  return bits;
}

size_t literals_bits(size_t count) { return 1 + number_bits(count) + 8 * count; }

size_t new_copy_bits(size_t distance, size_t length) {
  return 1 + number_bits(((distance - 1) >> kProgramDistanceLowBits) + 1) +
         kProgramDistanceLowBits + number_bits(length - 1);
}

size_t repeat_bits(size_t length) { return 1 + number_bits(length); }

enum After { kAfterLiterals, kAfterCopy };
enum Kind { kLiterals, kNewCopy, kRepeat };

// The cheapest way found to the byte `at` with the last piece of one kind:
// its cost in bits, the distance of its last copy (0 before the first), and
// the piece that ends there.
struct Arrival {
  size_t bits = SIZE_MAX;
  size_t distance = 0;
  size_t from = 0;
  After from_after = kAfterCopy;
  Kind kind = kLiterals;
  size_t length = 0;
};

struct Piece {
  Kind kind;
  size_t at;
  size_t length;
  size_t distance;
};

class Parse {
 public:
  explicit Parse(const Bytes& bytes)
      : bytes_(bytes), arrivals_{std::vector<Arrival>(bytes.size() + 1),
                                 std::vector<Arrival>(bytes.size() + 1)} {
    arrivals_[kAfterCopy][0].bits = 0;  // the first piece is read as after a copy
    chain_places();
  }

  // From the first byte on: each byte's arrivals are final once every
  // earlier byte has passed its pieces on.
  std::vector<Piece> cheapest() {
    const size_t size = bytes_.size();
    for (size_t at = 0; at < size; ++at) {
      pass_on_literals(at);
      pass_on_repeat(at);
      pass_on_new_copies(at);
    }
    return pieces_to(size);
  }

 private:
  void reach(size_t to, After after, size_t bits, size_t distance, size_t from,
             After from_after, Kind kind) {
    Arrival& arrival = arrivals_[after][to];
    if (bits < arrival.bits) {
      arrival = Arrival{bits, distance, from, from_after, kind, to - from};
    }
  }

  // Literals follow a copy only: two literal pieces in a row would be one.
  void pass_on_literals(size_t at) {
    const Arrival& here = arrivals_[kAfterCopy][at];
    if (here.bits == SIZE_MAX) {
      return;
    }
    const size_t rest = std::min(bytes_.size() - at, kMostLiterals);
    for (size_t count = 1; count <= std::min(rest, kLongestLiteralsWeighed); ++count) {
      reach(at + count, kAfterLiterals, here.bits + literals_bits(count), here.distance, at,
            kAfterCopy, kLiterals);
    }
    reach(at + rest, kAfterLiterals, here.bits + literals_bits(rest), here.distance, at,
          kAfterCopy, kLiterals);
  }

  // A copy from the last distance follows literals only: after a copy it
  // would have been part of that copy.
  void pass_on_repeat(size_t at) {
    const Arrival& here = arrivals_[kAfterLiterals][at];
    if (here.bits == SIZE_MAX || here.distance == 0 || here.distance > at) {
      return;
    }
    const size_t longest = std::min(kLongestCopy, bytes_.size() - at);
    for (size_t length = 1;
         length <= longest && bytes_[at + length - 1] == bytes_[at + length - 1 - here.distance];
         ++length) {
      reach(at + length, kAfterCopy, here.bits + repeat_bits(length), here.distance, at,
            kAfterLiterals, kRepeat);
    }
  }

  // For each length a copy from the nearest place is the cheapest, so each
  // place tried adds only the lengths it reaches beyond the nearer ones.
  void pass_on_new_copies(size_t at) {
    if (at + kShortestNewCopy > bytes_.size()) {
      return;
    }
    const size_t longest_possible = std::min(kLongestCopy, bytes_.size() - at);
    size_t longest = kShortestNewCopy - 1;
    size_t tried = 0;
    for (size_t from = previous_[at]; from != SIZE_MAX && at - from <= kFarthestCopy &&
                                      tried < kPlacesTried && longest < longest_possible;
         from = previous_[from], ++tried) {
      if (bytes_[from + longest] != bytes_[at + longest]) {
        continue;
      }
      size_t length = 0;
      while (length < longest_possible && bytes_[from + length] == bytes_[at + length]) {
        ++length;
      }
      for (size_t each = longest + 1; each <= length; ++each) {
        for (After after : {kAfterLiterals, kAfterCopy}) {
          const Arrival& here = arrivals_[after][at];
          if (here.bits != SIZE_MAX) {
            reach(at + each, kAfterCopy, here.bits + new_copy_bits(at - from, each), at - from,
                  at, after, kNewCopy);
          }
        }
      }
      longest = std::max(longest, length);
    }
  }

  // Each byte's earlier places with the same two bytes, nearest first.
  void chain_places() {
    std::vector<size_t> newest(0x10000, SIZE_MAX);
    previous_.assign(bytes_.size(), SIZE_MAX);
    for (size_t at = 0; at + 1 < bytes_.size(); ++at) {
      const size_t pair = bytes_[at] << 8 | bytes_[at + 1];
      previous_[at] = newest[pair];
      newest[pair] = at;
    }
  }

  std::vector<Piece> pieces_to(size_t end) const {
    std::vector<Piece> pieces;
    After after = arrivals_[kAfterLiterals][end].bits < arrivals_[kAfterCopy][end].bits
                      ? kAfterLiterals
                      : kAfterCopy;
    for (size_t at = end; at > 0;) {
      const Arrival& arrival = arrivals_[after][at];
      pieces.push_back(Piece{arrival.kind, arrival.from, arrival.length, arrival.distance});
      at = arrival.from;
      after = arrival.from_after;
    }
    std::reverse(pieces.begin(), pieces.end());
    return pieces;
  }

  const Bytes& bytes_;
  std::vector<Arrival> arrivals_[2];
  std::vector<size_t> previous_;
};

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
  PackedWriter out;
  for (const Piece& piece : Parse(bytes).cheapest()) {
    switch (piece.kind) {
      case kLiterals:
        out.bit(false);
        out.number(piece.length);
        for (size_t at = piece.at; at < piece.at + piece.length; ++at) {
          out.byte(bytes[at]);
        }
        break;
      case kRepeat:
        out.bit(false);
        out.number(piece.length);
        break;
      case kNewCopy: {
        const size_t distance = piece.distance - 1;
        out.bit(true);
        out.number((distance >> kProgramDistanceLowBits) + 1);
        out.byte(static_cast<uint8_t>(distance & 0xFF));
        out.number(piece.length - 1);
        break;
      }
    }
  }
  return out.packed();
}
