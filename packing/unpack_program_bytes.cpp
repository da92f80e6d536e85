#include "packing/unpack_program_bytes.h"

#include "packing/program_codes.h"

namespace {

class PackedReader {
 public:
  PackedReader(const uint8_t* packed, size_t size) : packed_(packed), size_(size) {}

  uint8_t byte() {
    if (at_ >= size_) {
      overrun_ = true;
      return 0;
    }
    return packed_[at_++];
  }

  bool bit() {
    if (bits_left_ == 0) {
      bits_ = byte();
      bits_left_ = 8;
    }
    --bits_left_;
    return (bits_ >> bits_left_) & 1;
  }

  // False for a number longer than kLongestProgramNumber bits.
  bool number(uint32_t& value) {
    value = 1;
    for (uint8_t length = 1; !bit(); ++length) {
      if (length == kLongestProgramNumber) {
        return false;
      }
      value = value * 2 + bit();
    }
    return true;
  }

  bool overrun() const { return overrun_; }

 private:
  const uint8_t* packed_;
  size_t size_;
  size_t at_ = 0;
  uint8_t bits_ = 0;
  uint8_t bits_left_ = 0;
  bool overrun_ = false;
};

// Copies `count` bytes from `distance` back, one after another; from before
// the start (or before any distance was given) they are zeros.
bool copy_back(uint8_t* to, size_t& made, size_t size, size_t distance, uint32_t count) {
  const bool inside = distance != 0 && distance <= made;
  for (; count > 0 && made < size; --count, ++made) {
    to[made] = distance != 0 && distance <= made ? to[made - distance] : 0;
  }
  return inside;
}

}  // namespace

bool unpack_program_bytes(const uint8_t* packed, size_t packed_size, uint8_t* to, size_t size) {
  PackedReader in(packed, packed_size);
  size_t made = 0;
  size_t distance = 0;
  bool sound = true;
  bool after_literals = false;
  uint32_t count = 0;
  while (made < size) {
    if (!in.bit()) {
      if (!in.number(count)) {
        sound = false;
        break;
      }
      if (after_literals) {
        sound = copy_back(to, made, size, distance, count) && sound;
      } else {
        for (; count > 0 && made < size; --count) {
          to[made++] = in.byte();
        }
      }
      after_literals = !after_literals;
      continue;
    }
    uint32_t high = 0;
    if (!in.number(high)) {
      sound = false;
      break;
    }
    const uint32_t low = in.byte();
    if (!in.number(count)) {
      sound = false;
      break;
    }
    distance = ((high - 1) << kProgramDistanceLowBits) + low + 1;
    sound = copy_back(to, made, size, distance, count + 1) && sound;
    after_literals = false;
  }
  for (; made < size; ++made) {
    to[made] = 0;
  }
  return sound && !in.overrun();
}
