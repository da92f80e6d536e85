// Packs bytes into the pieces of packing_codes.h at compile time (the
// program's pictures, screens/picture_packer.h), alone or as the changes they
// make to bytes already there. At each byte the packer takes the copy that
// saves the most bytes over leaving them literal, the nearest one among
// equals, and otherwise adds the byte to the literal piece it is gathering.
#pragma once

#include <stdint.h>

#include "packing/packing_codes.h"

// The most `size` bytes can take: every byte literal, one code byte per 64.
constexpr uint32_t packed_capacity(uint32_t size) {
  return size + (size + kLongestLiteral - 1) / kLongestLiteral;
}

struct Copy {
  uint8_t length;
  uint16_t distance;  // 0: the bytes already there (`kept`), kept
  uint8_t cost;       // bytes of its piece
};

constexpr uint8_t copy_cost(uint16_t distance) {
  return distance == 1 ? 1 : distance <= kFarthestNearCopy ? 2 : 3;
}

// The bytes being packed: `size` of them, and those already there where they
// are unpacked (`kept`, as many: a picture drawn over), or nullptr.
struct PackingSource {
  const uint8_t* bytes;
  const uint8_t* kept;
  uint16_t size;
};

// How many bytes from `at` on equal those of `source`, which starts as many
// bytes before `at` as the copy's distance, or at `at` in the kept bytes.
constexpr uint8_t matching_length(const PackingSource& in, const uint8_t* source,
                                  uint16_t at) {
  uint8_t length = 0;
  while (at + length < in.size && length < kLongestCopy &&
         in.bytes[at + length] == source[length]) {
    ++length;
  }
  return length;
}

// Every earlier place where the same two bytes stand, newest first: the only
// places a copy worth its piece can start from, found without trying every
// distance (which would take longer than the compiler allows). `previous`
// has room for one place per byte packed.
constexpr uint16_t kChainHeads = 4096;
constexpr uint16_t kNoPlace = 0xFFFF;

struct PairChains {
  uint16_t newest[kChainHeads];
  uint16_t* previous;
  uint16_t added;  // places before this one are in the chains
};

constexpr uint16_t pair_key(const uint8_t* bytes, uint16_t at) {
  return ((bytes[at] << 4) ^ bytes[at + 1]) & (kChainHeads - 1);
}

constexpr void add_places_before(PairChains& chains, const uint8_t* bytes,
                                 uint16_t at) {
  for (; chains.added < at; ++chains.added) {
    const uint16_t key = pair_key(bytes, chains.added);
    chains.previous[chains.added] = chains.newest[key];
    chains.newest[key] = chains.added;
  }
}

constexpr void consider(Copy& best, const PackingSource& in, const uint8_t* source,
                        uint16_t at, uint16_t distance) {
  // A copy that differs where the best one ends cannot be longer.
  if (best.length > 0 && at + best.length < in.size &&
      in.bytes[at + best.length] != source[best.length]) {
    return;
  }
  const uint8_t length = matching_length(in, source, at);
  const uint8_t cost = copy_cost(distance);
  if (length >= kShortestCopy && length - cost > best.length - best.cost) {
    best = Copy{length, distance, cost};
  }
}

// The copy that saves the most at `at`; a length of 0 when none saves a byte.
// Distances grow along the chain, and farther copies cost as much or more, so
// the first copy of the longest length ends the search.
constexpr Copy best_copy(PairChains& chains, const PackingSource& in, uint16_t at) {
  Copy best{0, 0, 0};
  if (at > 0) {
    consider(best, in, in.bytes + at - 1, at, 1);
  }
  if (in.kept != nullptr) {
    consider(best, in, in.kept + at, at, 0);
  }
  if (at == 0 || at + 1 == in.size) {
    return best;
  }
  add_places_before(chains, in.bytes, at);
  for (uint16_t from = chains.newest[pair_key(in.bytes, at)];
       from != kNoPlace && best.length < kLongestCopy;
       from = chains.previous[from]) {
    consider(best, in, in.bytes + from, at, at - from);
  }
  return best;
}

// Where the pieces go: room for the worst case, every byte literal.
struct PackedOutput {
  uint8_t* bytes;
  uint16_t size;
};

constexpr void put(PackedOutput& packed, uint8_t byte) {
  packed.bytes[packed.size] = byte;
  ++packed.size;
}

constexpr void put_literal(PackedOutput& packed, const uint8_t* bytes,
                           uint16_t first, uint16_t count) {
  put(packed, static_cast<uint8_t>(kLiteralCode | (count - 1)));
  for (uint16_t at = first; at < first + count; ++at) {
    put(packed, bytes[at]);
  }
}

constexpr void put_copy(PackedOutput& packed, const Copy& copy) {
  const uint8_t count = static_cast<uint8_t>(copy.length - kShortestCopy);
  if (copy.distance == 1) {
    put(packed, kRunCode | count);
  } else if (copy.distance <= kFarthestNearCopy) {
    put(packed, kNearCopyCode | count);
    put(packed, static_cast<uint8_t>(copy.distance));
  } else {
    put(packed, kFarCopyCode | count);
    put(packed, static_cast<uint8_t>(copy.distance & 0xFF));
    put(packed, static_cast<uint8_t>(copy.distance >> 8));
  }
}

// Packs `in` into `out` and gives the number of packed bytes; `previous` has
// room for in.size places.
constexpr uint16_t pack_bytes(const PackingSource& in, uint16_t* previous, uint8_t* out) {
  PackedOutput packed{out, 0};
  PairChains chains{};
  for (uint16_t& newest : chains.newest) {
    newest = kNoPlace;
  }
  chains.previous = previous;
  uint16_t literal_first = 0;
  uint16_t literal_count = 0;
  uint16_t at = 0;
  while (at < in.size) {
    const Copy copy = best_copy(chains, in, at);
    if (copy.length > copy.cost) {
      if (literal_count > 0) {
        put_literal(packed, in.bytes, literal_first, literal_count);
        literal_count = 0;
      }
      put_copy(packed, copy);
      at += copy.length;
      continue;
    }
    if (literal_count == 0) {
      literal_first = at;
    }
    ++literal_count;
    ++at;
    if (literal_count == kLongestLiteral) {
      put_literal(packed, in.bytes, literal_first, literal_count);
      literal_count = 0;
    }
  }
  if (literal_count > 0) {
    put_literal(packed, in.bytes, literal_first, literal_count);
  }
  return packed.size;
}
